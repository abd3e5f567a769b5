#pragma once

#include <QProxyStyle>

// Fusion as the dark application draws it. Fusion etches disabled text: a light copy one
// pixel down and right under the text, which on a dark palette reads as doubled, embossed
// lettering. Here disabled text is drawn once, flat, in the palette's disabled colour.
// Qt's own file dialogs, which every Save As and Open goes through, are given room for their
// columns (FileDialogSize) as they are polished, before they first show. Tool tips are one
// dark panel everywhere: the platform theme's tool-tip palette is replaced as each is
// polished, and the panel is drawn here. Check boxes show their
// box on the dark palette (CheckBoxIndicator).
class DarkStyle : public QProxyStyle {
public:
    DarkStyle();

    using QProxyStyle::polish;
    void polish(QWidget* widget) override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
