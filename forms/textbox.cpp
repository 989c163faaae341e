#include <forms/textbox.h>

namespace forms {

TextBox::TextBox(QWidget *parent, const ElementDef &def) : QPlainTextEdit(parent)
{
    setObjectName(def.name);
    setAccessibleName(def.accessibleName);
    setGeometry(pixelRect(boxOf(def)));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(def.multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::WordWrap);
    setTabChangesFocus(true);
    if (def.borderStyle == NoBorder)
        setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(2);
    if (def.locked) {
        // Read-only, yet the player may still focus it and select the text.
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // Last, so that the text is laid out once, at its final font, width and margin.
    setPlainText(def.text);
    setEnabled(def.enabled);
    setVisible(def.visible);
}

} // namespace forms
