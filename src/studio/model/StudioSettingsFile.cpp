// A Studio project's file beside its video: StudioSettings::load and save.
#include "studio/model/StudioSettings.h"

#include "util/DecodingError.h"
#include "util/FileUtil.h"

#include <QFileInfo>

namespace {

enum class Existing { none, clean, unclean, unreadable };

struct FileState {
    Existing state = Existing::none;
    QByteArray bytes;
    QString error;
};

// What lies at `path` now: nothing, a project that reads cleanly, one that does not (or no
// JSON object at all), or a file that cannot be read.
FileState inspect(const QString& path, StudioSettings::Loaded* loaded = nullptr) {
    FileState result;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return result;
    const auto bytes =
        FileUtil::readRegularFile(path, StudioSettings::kMaxFileBytes, &result.error);
    if (!bytes) {
        result.state = Existing::unreadable;
        return result;
    }
    result.bytes = *bytes;
    QStringList problems;
    try {
        const StudioSettings settings = StudioSettings::fromJson(result.bytes, &problems);
        if (loaded)
            loaded->settings = settings;
    } catch (const DecodingError& error) {
        problems.append(QStringLiteral("The project file could not be read: ") + error.message());
    }
    result.state = problems.isEmpty() ? Existing::clean : Existing::unclean;
    if (loaded)
        loaded->problems = problems;
    return result;
}

} // namespace

StudioSettings::Loaded StudioSettings::load(const QString& videoPath, const StudioSettings& fresh) {
    Loaded loaded;
    loaded.settings = fresh;
    const FileState file = inspect(fileFor(videoPath), &loaded);
    loaded.found = file.state != Existing::none;
    if (file.state == Existing::unreadable)
        loaded.problems.append(QStringLiteral("The project file could not be read: ") + file.error);
    return loaded;
}

std::optional<QString> StudioSettings::save(const QString& videoPath) const {
    const std::optional<QByteArray> json = toJson();
    if (!json)
        return QStringLiteral("The project holds a number that is not finite, so it was not "
                              "saved.");
    const QString path = fileFor(videoPath);
    const FileState existing = inspect(path);
    if (existing.state == Existing::unreadable)
        return QStringLiteral("The project file could not be read before saving over it: ") +
               existing.error;
    // The first save over a file that did not read as written would lose what was not
    // taken from it: its bytes are kept beside it first.
    if (existing.state == Existing::unclean) {
        if (const auto error = keepBackup(videoPath, existing.bytes))
            return QStringLiteral("The old project file could not be kept as a backup: ") + *error;
    }
    QString error;
    if (!FileUtil::writeAtomically(path, *json, &error, 0600))
        return error;
    return std::nullopt;
}
