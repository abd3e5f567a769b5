/*
 * Turns stored settings into typed values and back. Enums and rectangles are kept as text, so each
 * has a writer and a strict parser that yields none for unknown input; the readers then choose a
 * fallback. registerDefaults supplies the values used while nothing is stored. The last area spans
 * two keys, which lastArea accepts only together.
 */
#include "core/Prefs.h"

#include "core/settings/AnnotatePrefs.h"
#include "core/settings/AppPrefs.h"
#include "core/settings/CapturePrefs.h"
#include "core/settings/LibraryPrefs.h"
#include "core/settings/QuickAccessPrefs.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

QString toString(ImageFormat v) {
    switch (v) {
    case ImageFormat::png:
        return "png";
    case ImageFormat::jpeg:
        return "jpeg";
    case ImageFormat::heic:
        return "heic";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new enumerator lacks a case.
    return "png";
}

QString toString(WindowBackgroundMode v) {
    switch (v) {
    case WindowBackgroundMode::none:
        return "none";
    case WindowBackgroundMode::wallpaper:
        return "wallpaper";
    case WindowBackgroundMode::savedStyle:
        return "savedStyle";
    }
    return "none";
}

QString toString(OverlaySide v) {
    return v == OverlaySide::right ? "right" : "left";
}

std::optional<ImageFormat> imageFormatFromString(const QString& s) {
    // Parsing searches the output of toString, so each spelling is written once. A new enumerator
    // must join this list, or its own text would not be read back.
    for (auto v : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::heic})
        if (toString(v) == s)
            return v;
    return std::nullopt;
}

std::optional<WindowBackgroundMode> windowBackgroundModeFromString(const QString& s) {
    for (auto v : {WindowBackgroundMode::none, WindowBackgroundMode::wallpaper,
                   WindowBackgroundMode::savedStyle})
        if (toString(v) == s)
            return v;
    return std::nullopt;
}

std::optional<OverlaySide> overlaySideFromString(const QString& s) {
    if (s == "left")
        return OverlaySide::left;
    if (s == "right")
        return OverlaySide::right;
    return std::nullopt;
}

namespace Prefs {

QString defaultSaveDirectory() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without a pictures entry in user-dirs.dirs the XDG rule names the home folder itself.
    if (pictures.isEmpty() || QDir(pictures) == QDir(QDir::homePath()))
        pictures = QDir::home().filePath(QStringLiteral("Pictures"));
    return QDir(pictures).filePath(QStringLiteral("Screenshots"));
}

QString saveDirectory(const Defaults& defaults) {
    QString stored = CapturePrefs::saveDirectory.value(defaults);
    if (stored == u'~')
        stored = QDir::homePath();
    else if (stored.startsWith(QStringLiteral("~/")))
        stored = QDir::homePath() + stored.mid(1);
    return !stored.isEmpty() && QDir::isAbsolutePath(stored) ? QDir::cleanPath(stored)
                                                             : defaultSaveDirectory();
}

void registerDefaults(Defaults& defaults) {
    const std::initializer_list<std::pair<QString, QVariant>> entries = {
        {CapturePrefs::saveDirectory.key(), defaultSaveDirectory()},
        CapturePrefs::imageFormat.registration(),
        CapturePrefs::afterCaptureShowOverlay.registration(),
        CapturePrefs::afterCaptureCopy.registration(),
        CapturePrefs::afterCaptureSave.registration(),
        CapturePrefs::afterCaptureAnnotate.registration(),
        CapturePrefs::playSound.registration(),
        CapturePrefs::freezeScreen.registration(),
        CapturePrefs::showMagnifier.registration(),
        CapturePrefs::showCrosshair.registration(),
        CapturePrefs::captureCursor.registration(),
        CapturePrefs::windowShadow.registration(),
        CapturePrefs::retinaSuffix.registration(),
        CapturePrefs::selfTimerSeconds.registration(),
        QuickAccessPrefs::overlaySide.registration(),
        QuickAccessPrefs::overlayAutoCloseSeconds.registration(),
        QuickAccessPrefs::overlayCloseAfterAction.registration(),
        LibraryPrefs::historyRetentionDays.registration(),
        AnnotatePrefs::lineWidth.registration(),
        QuickAccessPrefs::overlayScreen.registration(),
        QuickAccessPrefs::overlaySize.registration(),
        CapturePrefs::windowBackground.registration(),
        CapturePrefs::windowBackgroundPadding.registration(),
        AppPrefs::automaticUpdateChecks.registration(),
    };
    SettingRegistry::registerAll(entries, defaults);
}

ImageFormat imageFormat(const Defaults& defaults) {
    return imageFormatFromString(CapturePrefs::imageFormat.value(defaults))
        .value_or(ImageFormat::png);
}

OverlaySide overlaySide(const Defaults& defaults) {
    // Any text other than "right" means left, so a damaged value still gives a usable side.
    return QuickAccessPrefs::overlaySide.value(defaults) == "right" ? OverlaySide::right
                                                                    : OverlaySide::left;
}

WindowBackgroundMode windowBackground(const Defaults& defaults) {
    return windowBackgroundModeFromString(CapturePrefs::windowBackground.value(defaults))
        .value_or(WindowBackgroundMode::none);
}

QString rectToString(const QRectF& r) {
    // 17 significant digits bring every finite double back exactly through rectFromString. Whole
    // numbers stay short: 10, 20, 300 and 200.5 give "{{10, 20}, {300, 200.5}}".
    auto num = [](double v) { return QString::number(v, 'g', 17); };
    return QString("{{%1, %2}, {%3, %4}}")
        .arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()));
}

std::optional<QRectF> rectFromString(const QString& s) {
    static const QRegularExpression re(
        R"(^\s*\{\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*,\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*\}\s*$)");
    // The pattern checks only the braces, commas and the four fields, allowing spaces between
    // them; whether a field is a number is decided in the loop.
    const auto m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = m.captured(i + 1).toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    return QRectF(v[0], v[1], v[2], v[3]);
}

std::optional<LastArea> lastArea(const Defaults& defaults) {
    const auto text = CapturePrefs::lastAreaRect.stored(defaults);
    if (!text)
        return std::nullopt;
    // A rectangle is in its display's own coordinates and means nothing without the id, so a
    // missing id voids the area.
    if (!CapturePrefs::lastAreaDisplayID.isStored(defaults))
        return std::nullopt;
    const auto rect = rectFromString(*text);
    // A selection without extent, or with a negative side, is no area to capture again.
    if (!rect || !(rect->width() > 0) || !(rect->height() > 0))
        return std::nullopt;
    const auto id = CapturePrefs::lastAreaDisplayID.stored(defaults);
    // An id outside 32 bits was not written by us: no last area rather than a wrong screen.
    if (!id || *id < 0 || *id > 0xFFFFFFFFLL)
        return std::nullopt;
    return LastArea{*rect, DisplayID(static_cast<quint32>(*id))};
}

void setLastArea(const std::optional<LastArea>& area, Defaults& defaults) {
    if (!area) {
        // Dropping the rectangle is enough, as lastArea gives none without it, whatever id
        // remains.
        CapturePrefs::lastAreaRect.reset(defaults);
        return;
    }
    CapturePrefs::lastAreaRect.set(rectToString(area->rect), defaults);
    // A quint32 always fits the signed 64-bit setting, so ids above 2147483647 stay positive and
    // pass the range test in lastArea.
    CapturePrefs::lastAreaDisplayID.set(area->displayID.value(), defaults);
}

} // namespace Prefs
