/*
 * Asks the on-device language model for screenshot titles and for answers to questions. Both kinds
 * of request build a prompt from the image context and go through respond(), which checks the
 * server's current status before it sends anything. A title reply is then cleaned up and any
 * failure becomes "no title", whereas a question passes its failure on to the caller. The status
 * queries turn the same server state into words or flags for display.
 */
#include "intelligence/AIService.h"

#include "core/settings/IntelligencePrefs.h"
#include "intelligence/AIError.h"
#include "intelligence/Graphemes.h"
#include "platform/ai/LanguageModel.h"

namespace AIService {

namespace {

constexpr int kMaxTitleLength = 60;

// Read from the preferences at each call, so a changed server setting applies from the next
// request.
QString server(const Model& model) {
    return IntelligencePrefs::modelServer.value(model.defaults);
}

QString textOf(const ModelStatus& status) {
    switch (status.state) {
    case ModelStatus::State::ready:
        return status.seesImages ? QStringLiteral("Ready. Reads both the pixels and the text.")
                                 : QStringLiteral("Ready. Reads the recognized text.");
    case ModelStatus::State::notSetUp:
        return QStringLiteral("No on-device model is set up");
    case ModelStatus::State::refused:
        return QStringLiteral("The model server must run on this computer");
    // Both states leave the switch and share the general message below.
    case ModelStatus::State::checking:
    case ModelStatus::State::unreachable:
        break;
    }
    return QStringLiteral("Unavailable right now");
}

// Spaces and tabs, and the quotes and marks a model wraps titles in.
bool isTitleWrapping(QChar c) {
    // The marks include no line breaks; sanitizeTitle() has already cut the reply at the first
    // one.
    static const QString marks = QStringLiteral(" \t\"'\u201C\u201D\u2018\u2019`*#.:-");
    return marks.contains(c);
}

// Strips from both ends and leaves the inside alone. When every character is strippable, start
// reaches the end, the second loop does not run and the result is empty.
QString trimmedBy(QString text, bool (*strip)(QChar)) {
    qsizetype start = 0, end = text.size();
    while (start < end && strip(text.at(start)))
        ++start;
    while (end > start && strip(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isColonOrSpace(QChar c) {
    return c == QLatin1Char(':') || c == QLatin1Char(' ');
}

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
           c == QChar(0x2029) || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85);
}

} // namespace

QString Model::statusText() const {
    return textOf(client.status(server(*this)));
}

bool Model::isAvailable() const {
    return client.status(server(*this)).isReady();
}

bool Model::seesImages() const {
    const ModelStatus status = client.status(server(*this));
    // Both flags are needed: a model that can read images but is not ready must not be reported as
    // seeing them.
    return status.isReady() && status.seesImages;
}

QFuture<bool> Model::checkAvailability() const {
    return client.currentStatus(server(*this))
        .then(QtFuture::Launch::Sync, [](const ModelStatus& status) { return status.isReady(); });
}

QFuture<QString> Model::respond(const QString& instructions, const QString& prompt,
                                const QImage& image) const {
    const ModelRequest request{instructions, prompt, image};
    // The continuation may run after this Model is gone, so it captures the client's address and a
    // copy of the request instead of this. The client itself has to live until the future
    // finishes.
    LanguageModel* model = &client;
    return model->currentStatus(server(*this))
        .then(QtFuture::Launch::Sync,
              [model, request](const ModelStatus& status) {
                  // Throwing inside the continuation makes the returned future fail with this
                  // error, and no request is sent.
                  if (!status.isReady())
                      throw AIError::unavailable(textOf(status));
                  // This returns a future inside a future; unwrap() flattens the two, so callers
                  // wait for the reply itself.
                  return model->respond(status, request);
              })
        .unwrap();
}

QFuture<std::optional<QString>> Model::title(const ImageContext& context) const {
    // Ending the prompt with a label invites the model to continue with the title alone;
    // sanitizeTitle() removes the label if the reply repeats it.
    return respond(titleInstructions(), context.promptText() + QStringLiteral("\nTitle:"),
                   context.image)
        .then(QtFuture::Launch::Sync,
              [](const QString& reply) -> std::optional<QString> {
                  const QString title = sanitizeTitle(reply);
                  // A reply made up only of wrapping marks comes out empty and counts as no title.
                  if (title.isEmpty())
                      return std::nullopt;
                  return title;
              })
        .onFailed([] { return std::optional<QString>(); });
}

QFuture<QString> Model::ask(const QString& question, const ImageContext& context) const {
    return respond(askInstructions(),
                   context.promptText() + QStringLiteral("\nQuestion: ") + question, context.image);
}

QString titleInstructions() {
    return QStringLiteral(
        "You name screenshot files. Reply with only a specific title of 3 to 7 words in Title "
        "Case that says which app, site, or product is shown and what part of it, for example "
        "'Nimbus Cloud Billing Settings' or 'Xcode Build Error Log'. No quotes, no trailing "
        "punctuation, no file extension, no dates.");
}

QString askInstructions() {
    return QStringLiteral("You answer questions about a screenshot using what is visible in it. "
                          "Be concise. If the screenshot doesn't show the answer, say so.");
}

// Traced on a reply whose first line is "Title: Settings/Profile" in double quotes: the quotes are
// trimmed, the label's five letters are cut, the colon and space go, and the slash becomes a
// hyphen, giving Settings-Profile. Later lines are ignored.
QString sanitizeTitle(const QString& reply) {
    qsizetype lineEnd = 0;
    while (lineEnd < reply.size() && !isLineBreak(reply.at(lineEnd)))
        ++lineEnd;
    // Trimming comes before the label test, because an opening quote or asterisk would hide the
    // label from startsWith().
    QString title = trimmedBy(reply.left(lineEnd), isTitleWrapping);
    if (title.toLower().startsWith(QLatin1String("title")))
        title = trimmedBy(title.mid(5), isColonOrSpace);
    // A slash would act as a directory separator in a file name.
    title.replace(QLatin1Char('/'), QLatin1Char('-'));
    title.replace(QLatin1Char(':'), QLatin1Char(' '));
    title = Graphemes::prefix(title, kMaxTitleLength);
    // Replacing a colon or cutting at the length limit can leave a space at the end, so the ends
    // are trimmed once more.
    return trimmedBy(title, isSpaceOrTab);
}

} // namespace AIService
