// Shows an ordinary Qt window of another client, for the recognition fixtures of real windows
// (tests/fixtures/windows/capture.sh). Prints "ready" once the window has been painted.
//   dialog   a settings dialog: a large heading, body text, a small note, a form, buttons
//   table    a table with grid lines, a header row and numbers
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

QLabel* label(const QString& text, int pixelSize, bool bold = false) {
    auto* l = new QLabel(text);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

QWidget* dialog() {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Account Settings"));
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(label(QStringLiteral("Billing Preferences"), 22, true));
    layout->addWidget(label(QStringLiteral("Choose where monthly statements are delivered."), 13));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Company name:"),
                 new QLineEdit(QStringLiteral("Northwind Traders")));
    form->addRow(QStringLiteral("Billing email:"),
                 new QLineEdit(QStringLiteral("accounts@northwind.test")));
    form->addRow(QStringLiteral("Invoice prefix:"), new QLineEdit(QStringLiteral("NWT")));
    layout->addLayout(form);
    layout->addWidget(label(QStringLiteral("Changes apply to the next billing cycle only."), 10));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                           QDialogButtonBox::Apply));
    window->resize(520, 300);
    return window;
}

QWidget* table() {
    const QStringList header{QStringLiteral("Region"), QStringLiteral("Orders"),
                             QStringLiteral("Revenue"), QStringLiteral("Status")};
    const QList<QStringList> rows{
        {"Northern", "1204", "48210", "Shipped"}, {"Southern", "987", "39112", "Pending"},
        {"Eastern", "1530", "61875", "Shipped"},  {"Western", "745", "28940", "Delayed"},
        {"Central", "1112", "44503", "Shipped"},  {"Coastal", "658", "25731", "Pending"},
    };
    auto* grid = new QTableWidget(int(rows.size()), int(header.size()));
    grid->setWindowTitle(QStringLiteral("Regional Sales"));
    grid->setHorizontalHeaderLabels(header);
    grid->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < header.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    grid->resize(460, 240);
    return grid;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString kind = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    QWidget* window = kind == "dialog" ? dialog() : kind == "table" ? table() : nullptr;
    if (!window)
        return 2;
    window->move(80, 80);
    window->show();
    // The first paint has happened once the event loop has run after show().
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
