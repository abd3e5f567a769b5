// Qt's file dialog as every Save As and Open of the application shows it.
#include "AppearanceFixture.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

class FileDialogTest : public AppearanceFixture {};

TEST_F(FileDialogTest, SaveAsShowsEveryColumnWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(300, 200, QImage::Format_RGB32);
    // Varied pixels compress badly, which keeps the picture files from shrinking to almost nothing
    // in the size column.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    ASSERT_TRUE(picture.save(dir.filePath("Screenshot 2026-12-16 at 17.43.12.png")));
    ASSERT_TRUE(picture.save(dir.filePath("Window.jpg")));
    QFile big(dir.filePath("Recording 2026-12-16 at 17.45.02.mp4"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(99'800, 'v')); // shows as "97.5 KiB"
    // Closing flushes the data, so the dialog lists the full size.
    big.close();

    QFileDialog dialog(nullptr, QString(), dir.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A native dialog would have no Qt child widgets to look up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    // The file model fills in from another thread, so the rows arrive some time after show().
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 3; }, 5000));
    // Lets events still queued after the last row, such as layout work, run before the widths are
    // read.
    QTest::qWait(50);
    const QHeaderView* header = tree->header();
    // Column 0, the name, is left out. The cast is needed because QTreeView makes
    // sizeHintForColumn() protected while its base class has it public; the virtual call still
    // reaches the tree's version.
    for (int column = 1; column <= 3; ++column)
        EXPECT_GE(header->sectionSize(column),
                  static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column))
            << "column " << column << " ("
            << tree->model()->headerData(column, Qt::Horizontal).toString().toStdString()
            << ") cuts its values";
    // Room for them: 920 × 560, or nine tenths of a smaller screen (offscreen: 800 × 600).
    const QSize screen = dialog.screen()->availableGeometry().size();
    // On the 800 × 600 screen this asks for 720 × 540, since nine tenths is below 920 and 560.
    EXPECT_GE(dialog.width(), std::min(920, int(screen.width() * 0.9)));
    EXPECT_GE(dialog.height(), std::min(560, int(screen.height() * 0.9)));
    dialog.reject();
}

} // namespace
