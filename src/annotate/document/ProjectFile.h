#pragma once

#include "annotate/document/Annotation.h"
#include "background/BackgroundStyle.h"
#include "core/ScreenImage.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

// An annotation project file (".vistrelx", application/x-vistrel-project): the base image as
// PNG, every annotation as a record and the optional background, as one compact JSON object
// with sorted keys. It keeps no undo history, selection, tool settings or library link.
// All operations are synchronous and stateless, so callers may run them on a worker thread.
class ProjectFile {
public:
    static constexpr const char* fileExtension = "vistrelx";
    static constexpr const char* mimeType = "application/x-vistrel-project";

    // The largest scale a file may carry; larger, zero, negative or not finite is damaged.
    static constexpr double maxScale = 16;

    // One annotation as stored. Ids are never stored; `tool` stays text so that a record with
    // an unknown tool can be dropped on reading without failing the file.
    struct AnnotationRecord {
        QString tool;
        QPointF start;
        QPointF end;
        QList<QPointF> points;
        QList<double> rgba; // sRGB red, green, blue, alpha
        double lineWidth = 0;
        QString text;
        double fontSize = 0;
        TextStyle textStyle = TextStyle::plain;
        qint64 number = 0;
        ArrowStyle arrowStyle = ArrowStyle::tapered;
        std::optional<QPointF> control;
        std::optional<QByteArray> imagePNG;
        std::optional<double> imageScale; // read and ignored, never written
        bool exactWidth = false;

        AnnotationRecord() = default;
        // The record of one annotation; an image layer that cannot be encoded has no
        // `imagePNG` (ProjectFile::make refuses such a record).
        explicit AnnotationRecord(const Annotation& annotation);

        QJsonObject toJson() const;
        static AnnotationRecord fromJson(const QJsonValue& value); // throws DecodingError
        // The annotation with a new id; none when `tool` names no tool.
        std::optional<Annotation> toAnnotation() const;
    };

    // What reading a file gives: the base image at its scale, the annotations, the background.
    struct Contents {
        ScreenImage image;
        QList<Annotation> annotations;
        std::optional<BackgroundStyle> background;
    };

    qint64 version = 1;
    double scale = 1;
    QByteArray basePNG;
    QList<AnnotationRecord> annotations;
    std::optional<BackgroundStyle> background;

    // Builds the file of a document's base image, annotations and background. Throws
    // AnnotateError code 2 when the base image, or the picture of an image layer, cannot be
    // encoded as PNG: saving a project must not silently lose a layer.
    static ProjectFile make(const ScreenImage& base, const QList<Annotation>& annotations,
                            const std::optional<BackgroundStyle>& background);

    QByteArray toJson() const;
    // Throws DecodingError for JSON that lacks a required key, has a wrong type or an
    // unknown text or arrow style, or a background that does not decode.
    static ProjectFile fromJson(const QByteArray& bytes);

    // Writes atomically, replacing an existing file. Throws UserError on failure.
    void write(const QString& path) const;
    // Throws UserError (file), DecodingError (JSON) or AnnotateError code 3 (image or scale).
    static Contents read(const QString& path);
    // The contents of decoded JSON (the steps of read() after parsing).
    Contents contents() const;

    // True for a path whose extension is "vistrelx" in any letter case.
    static bool isProjectPath(const QString& path);
};
