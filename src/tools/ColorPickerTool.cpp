/*
 * Runs one colour pick: it starts the sampler, and the callback turns the outcome into text,
 * passes it to the hooks that are set and answers the request. Text, recent colour and reply all
 * come from that one outcome.
 */
#include "tools/ColorPickerTool.h"

#include "core/Replies.h"
#include "design/HUD.h"
#include "tools/ColorFormat.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace ColorPickerTool {

void pick(const Environment& environment, RequestToken token) {
    if (!environment.sample)
        return;
    // The environment is captured by value because the callback may run after pick() has returned.
    // Its replies and settings are plain pointers, so what they point to must live until then.
    environment.sample(qApp, [environment, token](const ScreenColorSampler::Outcome& outcome) {
        Replies* replies = environment.replies;
        if (!outcome.color) {
            // Esc changes nothing; a waiting request still hears how it ended.
            if (replies && outcome.failure)
                replies->fail(*outcome.failure, token);
            else if (replies)
                replies->cancel(token);
            return;
        }
        Q_ASSERT(environment.settings);
        const QString text =
            ColorFormats::string(ColorFormats::current(*environment.settings), *outcome.color);
        if (environment.copyText)
            environment.copyText(text);
        if (environment.addRecentColor)
            environment.addRecentColor(*outcome.color);
        if (replies)
            replies->finish(QJsonObject{{"status", "ok"}, {"text", text}}, token);
        HUD::show(QStringLiteral("Copied ") + text, QString(), QStringLiteral("eyedropper"), 1.6);
    });
}

} // namespace ColorPickerTool
