#pragma once

#include "core/ScreenImage.h"
#include "history/HistoryItem.h"

#include <QString>
#include <functional>

class HistoryStore;
class Navigator;
class QMenu;
class QObject;
class QWidget;

// What the Library does to one item: its context menu, its default action (double click)
// and the operations behind the menu's entries. Stateless; GUI thread; other features'
// windows open through `navigator`, which must outlive the menu. Entries that need
// the picture read it on a worker and do nothing when it cannot be read.
namespace HistoryActions {

// The item's file in the library folder, and the recording behind a media item (its
// source file when set, else its own file). Empty for a name that is not a plain file name.
QString itemFile(const HistoryItem& item, const HistoryStore& store);
QString recordingFile(const HistoryItem& item, const HistoryStore& store);

// The context menu of the item (owned by `parent`); its entries act on this copy of it.
QMenu* menu(const HistoryItem& item, HistoryStore& store, Navigator& navigator,
            QWidget* parent = nullptr);

// A recording opens in the Studio, a GIF in the video editor, anything else in the
// annotation editor.
void open(const HistoryItem& item, HistoryStore& store, Navigator& navigator);
void openInStudio(const HistoryItem& item, HistoryStore& store, Navigator& navigator);
// The video editor on the recording file, in GIF mode for a GIF.
void trim(const HistoryItem& item, HistoryStore& store, Navigator& navigator);
// The annotation editor on the item's picture, linked to the item (changes are written
// back when it closes).
void annotate(const HistoryItem& item, HistoryStore& store, Navigator& navigator);
// Asks for a tag in a modal prompt and adds it.
void promptForTag(const HistoryItem& item, HistoryStore& store, QWidget* parent = nullptr);
// Removes the item; its files go to the trash. Files that cannot be moved there are only
// deleted for good once the user agrees.
void deleteItem(const HistoryItem& item, HistoryStore& store, QWidget* parent = nullptr);
// The "Can't Move to Trash" question about files the trash refused (`message` says whose);
// they are deleted for good only when the user agrees. Nothing when `kept` is empty.
void offerPermanentDeletion(const QStringList& kept, const QString& message,
                            QWidget* parent = nullptr);

// Reads the item's picture on a worker with the item's own scale, and hands it to `then`
// on the GUI thread while `context` lives; nothing happens when the file cannot be read.
void withImage(const HistoryItem& item, const HistoryStore& store, QObject* context,
               std::function<void(const ScreenImage&)> then);

} // namespace HistoryActions
