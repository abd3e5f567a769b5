/*
 * Gathers the program version, the system, the permission states and the time into one JSON object
 * and stores it as a file. write() runs report() and the file write together in a background job,
 * whose future tells whether the file was written.
 */
#include "shell/Diagnostics.h"

#include "capture/core/CaptureService.h"
#include "core/AppPaths.h"
#include "onboarding/PermissionChecks.h"
#include "util/FileUtil.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSysInfo>
#include <QtConcurrent>

namespace Diagnostics {

namespace {
QString grantedText(bool granted) {
    return granted ? QStringLiteral("granted") : QStringLiteral("not granted");
}

QString deviceText(AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::authorized:
        return QStringLiteral("granted");
    case AuthorizationStatus::denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::notDetermined:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("not asked");
}
} // namespace

QString reportPath() {
    return AppPaths::applicationSupport() + QStringLiteral("/diagnostics.json");
}

QJsonObject report(const PermissionChecks& checks) {
    const PermissionState state = checks.read();
    // The "macOS" key holds the product name of whatever system is running, so on Linux it names
    // the distribution.
    return {
        {"version", QStringLiteral(VISTREL_VERSION)},
        {"macOS", QSysInfo::prettyProductName()},
        {"screenRecording", grantedText(state.screen)},
        {"codeIdentity", CaptureService::codeIdentity()},
        {"microphone", deviceText(state.mic)},
        {"camera", deviceText(state.camera)},
        {"accessibility", grantedText(state.accessibility())},
        {"date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
}

// `checks` is taken by value and moved into the job, so the caller's object may go at once. Its
// read() runs on a thread of the global pool, not on the caller's.
QFuture<bool> write(PermissionChecks checks) {
    return QtConcurrent::run([checks = std::move(checks)] {
        // QJsonObject keeps its keys sorted, so the file's keys are sorted too.
        const QByteArray json = QJsonDocument(report(checks)).toJson(QJsonDocument::Indented);
        return FileUtil::writeAtomically(reportPath(), json, nullptr, 0600);
    });
}

} // namespace Diagnostics
