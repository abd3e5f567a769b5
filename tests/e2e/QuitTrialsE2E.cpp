// Quitting while text recognition runs: the application is ended by SIGTERM (the way a session
// ends) while it reads a page of text, again and again, and must exit with 0 every time, never
// by a signal. CI runs 5 trials; set VISTREL_QUIT_TRIALS=40 to run more by hand.
#include "support/E2ESession.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A page dense with text, so that recognition keeps every engine busy for seconds.
QImage pageOfText() {
    QImage page(2000, 1400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    painter.setFont(QFont("DejaVu Sans", 14));
    for (int line = 0; line < 60; ++line)
        painter.drawText(20, 24 + line * 22,
                         QStringLiteral("Line %1: the quick brown fox jumps over the lazy dog, "
                                        "while recognition reads every word of this page.")
                             .arg(line));
    return page;
}

int trialCount() {
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("VISTREL_QUIT_TRIALS", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : 5;
}

TEST(QuitTrialsE2E, QuittingWhileRecognitionRunsNeverCrashes) {
    E2ESession session;
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    const QString path = session.root() + "/page.png";
    ASSERT_TRUE(pageOfText().save(path, "PNG"));
    const QString file = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));

    for (int trial = 0; trial < trialCount(); ++trial) {
        ASSERT_TRUE(session.launch()) << session.appOutput().toStdString();
        for (int request = 0; request < 3; ++request)
            ASSERT_EQ(session
                          .sendUrl(QStringLiteral("vistrel://ocr-file?filepath=%1&request=q%2-%3")
                                       .arg(file)
                                       .arg(trial)
                                       .arg(request))
                          .exitCode,
                      0);
        // Somewhere between loading the engines and reading the blocks.
        QThread::msleep(100 + QRandomGenerator::global()->bounded(700));
        EXPECT_EQ(session.terminateApp(10000), 0)
            << "trial " << trial << " ended by a signal or hung:\n"
            << session.appOutput().toStdString();
    }
}

} // namespace
