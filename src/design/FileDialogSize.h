#pragma once

class QFileDialog;

// Qt's own file dialog opens small and sizes its Size, Type and Date columns to the bare
// width of sample texts, without the cells' margins: "97.4 KiB" and "PNG image" come out
// elided. fit() widens those columns to what their cells need and gives the dialog room for
// them beside a readable Name column, as the dialog first shows. Call it before then.
namespace FileDialogSize {
void fit(QFileDialog& dialog);
}
