// A plain text box: its text from the definition, wrapped at its width when it is multi-line,
// read-only yet selectable when it is locked, and without scroll bars.
#pragma once

#include <forms/definition.h>

#include <QPlainTextEdit>

namespace forms {

class TextBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    TextBox(QWidget *parent, const ElementDef &def);
};

} // namespace forms
