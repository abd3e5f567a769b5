#pragma once

#include "shell/StatusItemLook.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <optional>

class IntervalCapture;
class RecordingStateSource;

// The tray icon: the brand mark with the status menu while idle; a stop button with the
// elapsed time while recording; the progress of an interval capture, which a click stops.
// A tray shows no text, so the status title goes to the tooltip's second line.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    // `interval` is the interval capture a click stops.
    StatusItemController(RecordingStateSource& recording, IntervalCapture& interval,
                         QMenu* statusMenu, QIcon brandMark, QObject* parent = nullptr);

    // Puts the icon into the tray.
    void show();

    // The recording controller's state changed.
    void updateStatusItem(RecordingController::State state);
    // The interval capture's progress; none when it has ended.
    void updateIntervalStatus(const std::optional<QString>& progress);
    // Writes the elapsed time into the title.
    void refreshElapsed();

    // Clicks on the icon, as the tray reports them.
    void activated(QSystemTrayIcon::ActivationReason reason);
    // A click while recording or paused: right button, or Ctrl or Super held, opens the
    // recording menu; Alt stops and discards; otherwise stops.
    void stopRecordingClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void showRecordingMenu();
    void stopIntervalClicked();

    const StatusItemLook& look() const { return look_; }
    QSystemTrayIcon& trayIcon() { return tray_; }
    bool elapsedTimerRunning() const { return elapsedTimer_.isActive(); }
    QMenu& recordingMenu() { return recordingMenu_; }

    static constexpr int elapsedIntervalMs = 500;

Q_SIGNALS:
    void lookChanged();

private:
    void apply();
    QIcon iconFor(const StatusItemLook& look) const;
    static QPixmap badged(const QString& symbol, const QColor& ink, const QString& badge);

    RecordingStateSource& recording_;
    IntervalCapture& interval_;
    QPointer<QMenu> statusMenu_;
    QIcon brandMark_;
    QSystemTrayIcon tray_;
    QMenu recordingMenu_;
    QTimer elapsedTimer_;
    RecordingController::State state_ = RecordingController::State::idle;
    std::optional<QString> intervalProgress_;
    StatusItemLook look_;
    std::optional<StatusItemLook::Kind> iconKind_;
    QString iconBadge_;
};
