#include "shell/Diagnostics.h"

#include "capture/CaptureService.h"
#include "core/AppPaths.h"
#include "platform/capture/DeviceProbe.h"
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
} // namespace

QString reportPath() {
    return AppPaths::applicationSupport() + QStringLiteral("/diagnostics.json");
}

QJsonObject report() {
    return {
        {"version", QStringLiteral(VISTREL_VERSION)},
        {"macOS", QSysInfo::prettyProductName()},
        {"screenRecording", grantedText(CaptureService::hasScreenAccess())},
        {"codeIdentity", CaptureService::codeIdentity()},
        {"microphone", grantedText(DeviceProbe::microphoneAvailable())},
        {"camera", grantedText(DeviceProbe::cameraAvailable())},
        {"accessibility", grantedText(DeviceProbe::syntheticInputAvailable())},
        {"date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
}

QFuture<bool> write() {
    return QtConcurrent::run([] {
        // QJsonObject keeps its keys sorted, so the file's keys are sorted too.
        const QByteArray json = QJsonDocument(report()).toJson(QJsonDocument::Indented);
        return FileUtil::writeAtomically(reportPath(), json, nullptr, 0600);
    });
}

} // namespace Diagnostics
