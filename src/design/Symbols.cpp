/*
 * Maps symbol names to code points of an icon font and draws them as text. The lookup table and
 * the font family are each worked out on first use and kept for the rest of the process. icon
 * calls pixmap for two densities, pixmap calls paint on a transparent square, and paint draws
 * either the glyph or, without the font, an outlined circle. Whatever draws or asks for the font
 * needs a running GUI application, since the family comes from QFontDatabase; codepoint and names
 * work from the table alone.
 */
#include "design/Symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>

namespace Symbols {

namespace {

// One row of the table, made of plain constants; table() turns the rows into a hash, which is what
// lookups use.
struct Entry {
    // Read as Latin-1 and matched whole. If a name stood in two rows, the later one would win,
    // because inserting into the hash replaces the earlier value.
    const char* name;
    // Several names may share a glyph: "camera" and "camera.fill" both give 0xe412, so a name
    // cannot be found back from its code point.
    char32_t glyph;
};

// Symbol name → Material Icons code point (the Material name in the comment).
const Entry kTable[] = {
    {"1.circle", 0xe400},                           // looks_one
    {"accessibility", 0xe84e},                      // accessibility
    {"arrow.clockwise", 0xe5d5},                    // refresh
    {"arrow.counterclockwise.circle", 0xe8b3},      // restore
    {"arrow.counterclockwise.square", 0xe042},      // replay
    {"arrow.down.circle", 0xf181},                  // arrow_circle_down
    {"arrow.down.doc", 0xe2c4},                     // file_download
    {"arrow.left.and.right", 0xe8d4},               // swap_horiz
    {"arrow.left.arrow.right", 0xe915},             // compare_arrows
    {"arrow.right", 0xe5c8},                        // arrow_forward
    {"arrow.right.doc.on.clipboard", 0xea8e},       // content_paste_go
    {"arrow.turn.up.right", 0xebab},                // turn_right
    {"arrow.up.and.down.text.horizontal", 0xe5d7},  // unfold_more
    {"arrow.up.arrow.down", 0xe8d5},                // swap_vert
    {"arrow.up.circle.fill", 0xf182},               // arrow_circle_up
    {"arrow.up.left.and.arrow.down.right", 0xf1ce}, // open_in_full
    {"arrow.up.right", 0xf1e1},                     // north_east
    {"arrow.uturn.backward", 0xe166},               // undo
    {"arrow.uturn.backward.square", 0xe929},        // restore_page
    {"books.vertical.fill", 0xe02f},                // library_books
    {"camera", 0xe412},                             // photo_camera
    {"camera.fill", 0xe412},                        // photo_camera
    {"camera.viewfinder", 0xe3b4},                  // center_focus_strong
    {"captions.bubble", 0xe01c},                    // closed_caption
    {"character.bubble", 0xe8e2},                   // translate
    {"checkerboard.rectangle", 0xe421},             // texture
    {"checkmark", 0xe5ca},                          // check
    {"checkmark.circle", 0xe92d},                   // check_circle_outline
    {"checkmark.circle.fill", 0xe86c},              // check_circle
    {"checkmark.seal", 0xef76},                     // verified
    {"checkmark.shield", 0xe8e8},                   // verified_user
    {"chevron.down", 0xe5cf},                       // expand_more
    {"circle", 0xe836},                             // radio_button_unchecked
    {"clock.arrow.circlepath", 0xe889},             // history
    {"command", 0xe312},                            // keyboard
    {"crop", 0xe3be},                               // crop
    {"cursorarrow", 0xe569},                        // near_me
    {"cursorarrow.click", 0xe762},                  // ads_click
    {"cursorarrow.click.2", 0xe323},                // mouse
    {"cursorarrow.slash", 0xe14b},                  // block
    {"doc.on.clipboard", 0xe14d},                   // content_copy
    {"drop.halffull", 0xe91c},                      // opacity
    {"ellipsis", 0xe5d3},                           // more_horiz
    {"exclamationmark.triangle", 0xf083},           // warning_amber
    {"exclamationmark.triangle.fill", 0xe002},      // warning
    {"eye.fill", 0xe8f4},                           // visibility
    {"eye.slash", 0xe8f5},                          // visibility_off
    {"eye.slash.fill", 0xe8f5},                     // visibility_off
    {"eyedropper", 0xe3b8},                         // colorize
    {"film", 0xe02c},                               // movie
    {"flashlight.on.fill", 0xf00b},                 // flashlight_on
    {"folder", 0xe2c7},                             // folder
    {"gearshape", 0xe8b8},                          // settings
    {"gearshape.fill", 0xe8b8},                     // settings
    {"hand.draw", 0xe155},                          // gesture
    {"hare", 0xe01f},                               // fast_forward
    {"hare.fill", 0xe01f},                          // fast_forward
    {"highlighter", 0xe22b},                        // border_color
    {"hourglass", 0xe88b},                          // hourglass_empty
    {"iphone.gen3", 0xe32c},                        // smartphone
    {"keyboard", 0xe312},                           // keyboard
    {"keyboard.fill", 0xe312},                      // keyboard
    {"line.diagonal", 0xf108},                      // horizontal_rule
    {"lock.fill", 0xe897},                          // lock
    {"lock.open", 0xe898},                          // lock_open
    {"lock.shield", 0xe32a},                        // security
    {"macwindow", 0xe069},                          // web_asset
    {"macwindow.on.rectangle", 0xe30c},             // desktop_windows
    {"magnifyingglass", 0xe8b6},                    // search
    {"magnifyingglass.circle", 0xf02f},             // manage_search
    {"measure", 0xe41c},                            // straighten
    {"mic.fill", 0xe029},                           // mic
    {"mic.slash", 0xe02b},                          // mic_off
    {"minus.circle", 0xe15d},                       // remove_circle_outline
    {"music.note", 0xe405},                         // music_note
    {"note.text", 0xe26c},                          // notes
    {"pause.circle", 0xe036},                       // pause_circle_outline
    {"pause.circle.fill", 0xe035},                  // pause_circle_filled
    {"pause.fill", 0xe034},                         // pause
    {"pencil", 0xe3c9},                             // edit
    {"pencil.and.outline", 0xe745},                 // edit_note
    {"pencil.tip", 0xe3c9},                         // edit
    {"person.crop.rectangle", 0xe851},              // account_box
    {"photo", 0xe3f4},                              // image
    {"photo.artframe", 0xe1bc},                     // wallpaper
    {"photo.fill", 0xe3f4},                         // image
    {"photo.on.rectangle", 0xe413},                 // photo_library
    {"photo.on.rectangle.angled", 0xe3b6},          // collections
    {"photo.stack", 0xe43c},                        // burst_mode
    {"photo.stack.fill", 0xe43c},                   // burst_mode
    {"pin", 0xf10d},                                // push_pin
    {"pin.fill", 0xf10d},                           // push_pin
    {"pip", 0xe8aa},                                // picture_in_picture
    {"play.fill", 0xe037},                          // play_arrow
    {"playpause.fill", 0xe038},                     // play_circle_filled
    {"plus", 0xe145},                               // add
    {"plus.magnifyingglass", 0xe8ff},               // zoom_in
    {"qrcode", 0xef6b},                             // qr_code
    {"record.circle", 0xe837},                      // radio_button_checked
    {"record.circle.fill", 0xe061},                 // fiber_manual_record
    {"rectangle", 0xe3c6},                          // crop_square
    {"rectangle.dashed", 0xe3c2},                   // crop_free
    {"rectangle.dashed.badge.record", 0xe062},      // fiber_smart_record
    {"rectangle.fill", 0xe047},                     // stop
    {"rectangle.split.2x1", 0xe949},                // vertical_split
    {"rectangle.stack.fill", 0xe53b},               // layers
    {"ruler", 0xe41c},                              // straighten
    {"scissors", 0xe14e},                           // content_cut
    {"scope", 0xe1b3},                              // gps_fixed
    {"scribble", 0xe155},                           // gesture
    {"sparkle", 0xe65f},                            // auto_awesome
    {"sparkles", 0xe65f},                           // auto_awesome
    {"speaker.slash", 0xe04f},                      // volume_off
    {"speaker.wave.2.fill", 0xe050},                // volume_up
    {"square.and.arrow.down", 0xe171},              // save_alt
    {"square.grid.2x2", 0xe9b0},                    // grid_view
    {"square.grid.2x2.fill", 0xe5c3},               // apps
    {"square.grid.3x3.fill", 0xe3ec},               // grid_on
    {"star", 0xe83a},                               // star_border
    {"star.fill", 0xe838},                          // star
    {"stop.circle", 0xef71},                        // stop_circle
    {"stop.circle.fill", 0xef71},                   // stop_circle
    {"terminal", 0xeb8e},                           // terminal
    {"text.badge.minus", 0xeb80},                   // playlist_remove
    {"text.viewfinder", 0xe5fa},                    // document_scanner
    {"text.word.spacing", 0xe256},                  // space_bar
    {"textformat", 0xe262},                         // text_fields
    {"timer", 0xe425},                              // timer
    {"transform.scale", 0xe85b},                    // aspect_ratio
    {"trash", 0xe872},                              // delete
    {"tray", 0xe156},                               // inbox
    {"video", 0xe04b},                              // videocam
    {"video.fill", 0xe04b},                         // videocam
    {"video.slash", 0xe04c},                        // videocam_off
    {"wand.and.stars", 0xe663},                     // auto_fix_high
    {"waveform", 0xe1b8},                           // graphic_eq
    {"waveform.path", 0xe1b8},                      // graphic_eq
    {"wrench.and.screwdriver", 0xe869},             // build
    {"xmark", 0xe5cd},                              // close
    {"xmark.circle.fill", 0xe5c9},                  // cancel
};

// Drawn for a name missing from the table while the font is available. It is the same code point
// as the "circle" row, so the picture alone does not tell an unknown name from a circle; codepoint
// does, by returning none.
constexpr char32_t kFallback = 0xe836; // radio_button_unchecked: an empty circle
// Tried only when no installed family has the expected name. The path is absolute, so where the
// font is not kept in this place family() ends up empty and paint falls back to circles.
const char* const kFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The hash is built on the first call, once even if several threads arrive together, as the
// language guarantees for local statics. It never changes afterwards, so references and iterators
// into it stay valid.
const QHash<QString, char32_t>& table() {
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> m;
        for (const Entry& e : kTable)
            m.insert(QString::fromLatin1(e.name), e.glyph);
        return m;
    }();
    return map;
}

// The family name under which the symbol font is available, or empty.
const QString& family() {
    // The first answer is kept, an empty one too: a font installed while the application runs is
    // not picked up until the next start.
    static const QString name = [] {
        const QString installed = QStringLiteral("Material Icons");
        if (QFontDatabase::families().contains(installed))
            return installed;
        // A font that cannot be loaded gives the id -1, for which the list of families is empty,
        // so the test below covers that failure as well. The name is taken from the loaded font
        // itself and need not equal `installed`.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
        const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
        return loaded.isEmpty() ? QString() : loaded.first();
    }();
    return name;
}

} // namespace

// Searches with constFind so that an unknown name yields none instead of a default value that
// looks like a code point. Case counts: "trash" gives 0xe872, "Trash" gives none.
std::optional<char32_t> codepoint(const QString& name) {
    const auto it = table().constFind(name);
    if (it == table().cend())
        return std::nullopt;
    return *it;
}

QStringList names() {
    QStringList all = table().keys();
    // A hash hands out its keys in no dependable order; sorting makes the list the same on every
    // run.
    all.sort();
    return all;
}

// The first call may load the font file, through family(); later calls only test the kept name.
bool fontAvailable() {
    return !family().isEmpty();
}

QFont font(qreal size) {
    QFont f(family());
    // Size 13 gives 15.6, rounded to 16 pixels. The lower limit of 1 is needed because Qt does not
    // accept a pixel size of zero or less.
    f.setPixelSize(std::max(1, qRound(size * 1.2)));
    // The code points lie in Unicode's private use area, where each font may put any picture.
    // Without merging, a glyph this font lacks is not taken from another font, which could show
    // something unrelated.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void paint(QPainter& painter, const QString& name, const QRectF& box, qreal size,
           const QColor& color) {
    // Both ways out restore the painter, so the caller's pen, brush, font and hints are as before.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!fontAvailable()) {
        // The name plays no part here: each symbol becomes the same circle. At size 13 it is 10.4
        // across with a line of 1.3; the line never gets thinner than 1, so small symbols stay
        // visible.
        const qreal d = size * 0.8;
        painter.setPen(QPen(color, std::max(1.0, size / 10)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(box.center() - QPointF(d / 2, d / 2), QSizeF(d, d)));
        painter.restore();
        return;
    }
    const char32_t glyph = codepoint(name).value_or(kFallback);
    painter.setFont(font(size));
    painter.setPen(color);
    // The count of 1 is needed because `glyph` is a single value with no terminator after it.
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
    painter.restore();
}

QPixmap pixmap(const QString& name, qreal size, const QColor& color, qreal dpr) {
    // Size 13 gives 16 device pixels at ratio 1 (from 16.25) and 33 at ratio 2 (from 32.5). At
    // least one pixel is kept, since a painter cannot begin on an empty pixmap.
    const int side = std::max(1, qRound(size * 1.25 * dpr));
    QPixmap pm(side, side);
    // Set before the painter begins, so that drawing is in logical units and scaled up by the
    // ratio.
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's pixels are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Dividing the rounded side by the ratio gives a box that covers the pixmap exactly, 16.5
    // units for 33 pixels at ratio 2, so the glyph is centred on the real square.
    paint(p, name, QRectF(0, 0, side / dpr, side / dpr), size, color);
    return pm;
}

QIcon icon(const QString& name, const QColor& color) {
    QIcon result;
    // Both pixmaps have nearly the same logical size and differ in density, which lets QIcon
    // choose the one that suits the screen. The colour is fixed in the pixels, so another colour
    // needs a new icon.
    for (qreal dpr : {1.0, 2.0})
        result.addPixmap(pixmap(name, 13, color, dpr));
    return result;
}

} // namespace Symbols
