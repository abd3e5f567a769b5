#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <optional>

// Requests to the on-device language model. No model is wired in yet: the service reports
// itself unavailable and every caller takes its "unavailable" path.
namespace AIService {

bool isAvailable();

// A short file title for an image and its recognised text; none when the model is missing,
// fails or gives nothing usable.
QFuture<std::optional<QString>> title(const QImage& image, const QString& ocrText);

} // namespace AIService
