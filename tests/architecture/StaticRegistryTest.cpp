// Reads every .h and .cpp of src/ outside the shell for statics that keep state for the
// whole process: variables at file scope, `static` (or `thread_local`) variables inside
// functions, and static data members. Such a static is how a list of open windows or a
// service instance is reached around the constructors; the shell builds those once and
// hands them in (the window keeper keeps the open windows). Constants, plain numbers,
// locks and clocks are no registry; the few statics that are caches or worker threads are
// named below with their reason.
#include "SourceFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A static that keeps state: where it is declared and its declaration, normalised.
struct Static {
    int line = 0;
    QString scope; // "file", "function" or "class"
    QString declaration;
    QString name;
};

// The statics allowed outside the shell, by file (relative to src/) and name. Each is a
// cache, a worker pool or a hook of one file that no caller reaches, never a list of windows
// or a service that callers share. The test fails on a stale entry, so the list can only
// shrink.
const struct Allowed {
    const char* file;
    const char* name;
    const char* why;
} kAllowed[] = {
    {"annotate/canvas/AnnotateCanvasPainter.cpp", "sprite", "cache: the drawn selection sprite"},
    {"capture/selection/MagnifierLayers.cpp", "made", "cache: the magnifier's layers per scale"},
    {"capture/selection/SelectionViewPool.cpp", "list",
     "cache: overlay views kept for the next use"},
    {"design/GlassSurface.cpp", "cache", "cache: blurred glass backgrounds"},
    {"design/HUD.cpp", "gPanel", "the one HUD panel, reused by every message"},
    {"design/HUD.cpp", "gHideWork", "the HUD panel's hide timer"},
    {"export/ImageExportLoading.cpp", "pool", "worker threads: outside images decoded"},
    {"history/TextFolding.cpp", "cache", "cache: folded code points, per thread"},
    {"library/LibraryCellPainter.cpp", "cached", "cache: the cell's drawn placeholder"},
    {"library/LibraryCellPainter.cpp", "cachedSize", "cache: the placeholder's size"},
    {"platform/backends/BackendModule.cpp", "loaded", "the back-end module's entry table"},
    {"platform/capture/X11Connection.cpp", "cache", "cache: interned X atoms"},
    {"platform/desktop/FolderReveal.cpp", "open", "the folder opener tests put in place"},
    {"platform/imaging/PngEncoder.cpp", "pool", "worker threads: PNG encoding"},
    {"platform/segmentation/NetworkPersonMaskFinder.cpp", "squareModel", "cache: model file"},
    {"platform/segmentation/NetworkPersonMaskFinder.cpp", "wideModel", "cache: model file"},
    {"platform/session/Processes.cpp", "pool", "worker threads: waits on child processes"},
    {"recording/session/DeviceRecorderController.cpp", "pool", "worker thread: the device session"},
    {"studio/render/StudioExport.cpp", "exports", "worker threads: exports"},
    {"studio/render/StudioRendererFrame.cpp", "scratch", "cache: blur buffers, per thread"},
    {"studio/window/StudioPlayer.cpp", "spare", "cache: the last canvas, per drawing thread"},
    {"util/FileUtil.cpp", "writes", "the atomic writes still under way, awaited at exit"},
    {"util/ScrollStitcher.cpp", "populateAvailable", "cache: whether the kernel pre-faults"},
};

// The source with comments, string and character literals and preprocessor lines blanked
// out; line breaks stay, so that line numbers do not move.
QString code(const QString& source) {
    QString out;
    out.reserve(source.size());
    const qsizetype n = source.size();
    const auto lineBreaksIn = [&](qsizetype from, qsizetype to) {
        return QString(source.mid(from, to - from).count(u'\n'), u'\n');
    };
    bool lineStart = true; // only blanks so far on this line
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        const QChar before = i > 0 ? source[i - 1] : QChar();
        if (c == u'/' && next == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && next == u'*') {
            qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            out += lineBreaksIn(i, end);
            i = end;
            continue;
        }
        if (c == u'#' && lineStart) {
            // A directive, with its continued lines.
            const qsizetype from = i;
            while (i < n && !(source[i] == u'\n' && source[i - 1] != u'\\'))
                ++i;
            out += lineBreaksIn(from, i);
            continue;
        }
        if (c == u'R' && next == u'"' && !(before.isLetterOrNumber() || before == u'_')) {
            const qsizetype open = source.indexOf(u'(', i + 2);
            const QString delimiter = source.mid(i + 2, open - i - 2);
            qsizetype end = source.indexOf(u')' + delimiter + u'"', open);
            end = end < 0 ? n : end + delimiter.size() + 2;
            out += QStringLiteral("\"\"") + lineBreaksIn(i, end);
            i = end;
            continue;
        }
        if (c == u'\'' && before.isDigit() && next.isLetterOrNumber()) {
            ++i; // a digit separator
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && source[j] != c && source[j] != u'\n')
                j += source[j] == u'\\' ? 2 : 1;
            out += QString(2, c);
            i = j + 1;
            lineStart = false;
            continue;
        }
        if (c == u'\n')
            lineStart = true;
        else if (!c.isSpace())
            lineStart = false;
        out += c;
        ++i;
    }
    return out;
}

// One line of words, without the access labels and Qt macros a class body starts with.
QString normalised(const QString& text) {
    static const QRegularExpression lead(QStringLiteral(
        "^(?:(?:public|protected|private)(?:\\s+(?:Q_SLOTS|slots))?\\s*:|(?:Q_SIGNALS|signals)"
        "\\s*:|Q_[A-Z_]+\\b(?:\\s*\\([^)]*\\))?)\\s*"));
    QString s = text.simplified();
    for (QRegularExpressionMatch m = lead.match(s); m.hasMatch() && m.capturedLength() > 0;
         m = lead.match(s))
        s = s.mid(m.capturedLength());
    return s;
}

// Brackets opened and not closed.
int openBrackets(const QString& s) {
    return int(s.count(u'(') + s.count(u'[') - s.count(u')') - s.count(u']'));
}

// `s` up to its assignment (an `=` outside brackets that is no comparison); all of it
// when it assigns nothing.
QString beforeAssignment(const QString& s) {
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            --depth;
        else if (c == u'=' && depth == 0 && (i + 1 == s.size() || s[i + 1] != u'=') &&
                 (i == 0 || !QStringLiteral("=!<>").contains(s[i - 1])))
            return s.left(i);
    }
    return s;
}

// The declaration up to its initialiser or arguments.
QString declarator(const QString& s) {
    int angles = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'<')
            ++angles;
        else if (c == u'>')
            --angles;
        else if (angles == 0 && QStringLiteral("=({[").contains(c))
            return s.left(i).trimmed();
    }
    return s.trimmed();
}

// A constant keeps no state; a constant pointer or owner still reaches a mutable object.
bool isConstant(const QString& s) {
    static const QRegularExpression constant(
        QStringLiteral("^(?:(?:static|thread_local|inline)\\s+)*(?:const|constexpr|constinit)\\b"));
    static const QRegularExpression reaching(QStringLiteral(
        "(?<!\\bchar)(?<!\\bchar\\s)\\*|unique_ptr|shared_ptr|QPointer|QSharedPointer"));
    return constant.match(s).hasMatch() && !reaching.match(declarator(s)).hasMatch();
}

// Numbers, flags, locks and clocks hold no window or service.
bool isPlainState(const QString& s) {
    static const QRegularExpression plain(QStringLiteral(
        "^(?:(?:static|thread_local|inline)\\s+)*(?:unsigned\\s+)?(?:int|bool|double|float|char|"
        "long|short|qint\\d*|quint\\d*|qsizetype|qreal|size_t|std::size_t|std::once_flag|QMutex|"
        "QElapsedTimer|std::atomic<(?:bool|int|long|double|qint\\d*|quint\\d*)>)\\b"));
    return plain.match(s).hasMatch();
}

// The statics of `source` (the text of a .h or .cpp file) that keep state.
std::vector<Static> statics(const QString& source) {
    enum class Block { space, type, body, initialiser };
    struct Open {
        Block block;
        QString prefix; // the statement before the brace
        int line;
    };
    static const QRegularExpression isStatic(QStringLiteral("^(?:static|thread_local)\\s"));
    static const QRegularExpression isSpace(
        QStringLiteral("(?:^|\\s)(?:namespace\\b[\\w:\\s]*|extern\\s*\"\")$"));
    static const QRegularExpression isType(
        QStringLiteral("^(?:template\\s*<[^>]*>\\s*)?(?:class|struct|union|enum)\\b"));
    static const QRegularExpression notAVariable(
        QStringLiteral("^(?:using|typedef|template|extern|friend|class|struct|enum|union|"
                       "namespace|static_assert|operator)\\b"));
    static const QRegularExpression lastName(QStringLiteral("(\\w+)\\s*$"));

    const QString text = code(source);
    std::vector<Static> found;
    std::vector<Open> stack;
    QString prefix;
    int line = 1;
    int start = 1;
    const auto top = [&] { return stack.empty() ? Block::space : stack.back().block; };
    const auto evaluate = [&](const QString& statement, int at) {
        const QString s = normalised(statement);
        if (s.isEmpty() || isConstant(s) || isPlainState(s))
            return;
        QString scope;
        switch (top()) {
        case Block::body:
            if (isStatic.match(s).hasMatch())
                scope = QStringLiteral("function");
            break;
        case Block::type:
            if (s.startsWith(QStringLiteral("static ")) && !beforeAssignment(s).contains(u'('))
                scope = QStringLiteral("class");
            break;
        case Block::space: {
            const QString head = beforeAssignment(s).trimmed();
            if (!notAVariable.match(s).hasMatch() && !head.contains(u'(') &&
                !head.section(u' ', -1).contains(QStringLiteral("::")))
                scope = QStringLiteral("file");
            break;
        }
        case Block::initialiser:
            break;
        }
        if (!scope.isEmpty())
            found.push_back({at, scope, s, lastName.match(declarator(s)).captured(1)});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'{') {
            const QString p = normalised(prefix);
            Block block = Block::body;
            if (top() == Block::body || top() == Block::initialiser)
                block = top() == Block::initialiser || isStatic.match(p).hasMatch()
                            ? Block::initialiser
                            : Block::body;
            else if (isSpace.match(p).hasMatch())
                block = Block::space;
            else if (isType.match(p).hasMatch() && !p.contains(u'(') && !p.contains(u'='))
                block = Block::type;
            else if (openBrackets(p) > 0 || beforeAssignment(p).size() < p.size() ||
                     (!p.isEmpty() && !p.contains(u'(')))
                block = Block::initialiser;
            stack.push_back({block, prefix, start});
            prefix.clear();
            start = line;
        } else if (c == u'}') {
            const Open closed = stack.empty() ? Open{Block::space, QString(), line} : stack.back();
            if (!stack.empty())
                stack.pop_back();
            prefix.clear();
            // An initialiser belongs to its statement; so does a member initialiser of a
            // constructor, which a comma or the constructor's body follows.
            qsizetype next = i + 1;
            while (next < text.size() && text[next].isSpace())
                ++next;
            const bool inHeader = closed.block == Block::body && top() != Block::body &&
                                  next < text.size() && (text[next] == u',' || text[next] == u'{');
            if (closed.block == Block::initialiser || inHeader) {
                prefix = closed.prefix + QStringLiteral(" {} ");
                start = closed.line;
            }
        } else if (c == u';') {
            if (top() != Block::initialiser)
                evaluate(prefix, start);
            prefix.clear();
        } else {
            if (c == u'\n')
                ++line;
            if (prefix.trimmed().isEmpty() && !c.isSpace())
                start = line;
            prefix += c;
        }
    }
    return found;
}

QStringList names(const std::vector<Static>& found) {
    QStringList list;
    for (const Static& s : found)
        list << s.scope + u' ' + s.name;
    return list;
}

TEST(StaticRegistries, TheCheckerFindsEveryKindAndNothingElse) {
    const struct {
        const char* what;
        const char* source;
        QStringList found;
    } cases[] = {
        {"a list of windows in a function",
         "QList<Window*>& windows() {\n    static QList<Window*> open;\n    return open;\n}\n",
         {"function open"}},
        {"the open window at file scope",
         "namespace {\nWindow* openController = nullptr;\n}\n",
         {"file openController"}},
        {"an installed controller at file scope",
         "namespace {\nQPointer<Controller> installedController;\n} // namespace\n",
         {"file installedController"}},
        {"a service made once in a function",
         "Engine& engine() {\n    static Engine* made = [] {\n        auto* e = new Engine;\n"
         "        e->start();\n        return e;\n    }();\n    return *made;\n}\n",
         {"function made"}},
        {"a constant owner of a service",
         "Model& model() {\n    static const std::unique_ptr<Model> kept = Model::create();\n"
         "    return *kept;\n}\n",
         {"function kept"}},
        {"a class's list of its instances",
         "class Pin : public QObject {\n    Q_OBJECT\npublic:\n    static inline QList<Pin*> all;\n"
         "    static Pin* open(int size = 3);\n};\n",
         {"class all"}},
        {"a static in a lambda in a function",
         "void f() {\n    run([] {\n        static QSet<QString> seen;\n    });\n}\n",
         {"function seen"}},
        {"constants, numbers, locks and clocks",
         "namespace {\nconst QString kTitle = QStringLiteral(\"a; b = {c}\");\nconstexpr int kSize "
         "= "
         "10'000;\nint openWindows = 0;\nconst char* const kName = \"x\";\n}\nint f() {\n"
         "    static const QList<int> table{1, 2};\n    static std::once_flag once;\n"
         "    static QElapsedTimer clock;\n    static QMutex mutex;\n    return 0;\n}\n",
         {}},
        {"declarations, definitions and members",
         "QString name(int i, const QJsonObject& fields = {});\nstatic QString helper(const "
         "QString& s);\nclass A {\npublic:\n    A(int x) : x_{x}, y_(x) {}\n"
         "    static A* make(int x);\n    int x_{0};\n    int y_;\n};\nA* A::made = nullptr;\n"
         "template <typename T> T twice(T t) { return t + t; }\nenum class E { a, b };\n",
         {}},
        {"comments, strings and directives",
         "// static QList<Window*> open;\n/* Window* w = nullptr; */\n#define KEEP(x) static "
         "QList<x*> kept;\nconst char* text = R\"(static QList<W*> x;)\";\n",
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(statics(QString::fromUtf8(c.source))), c.found) << c.what;
}

TEST(StaticRegistries, TheLineIsTheDeclarations) {
    const std::vector<Static> found =
        statics(QStringLiteral("// one\n\nvoid f() {\n    int a = 0;\n\n    static\n"
                               "        QList<int> kept;\n}\n"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().line, 6);
}

TEST(StaticRegistries, OnlyTheShellKeepsWindowsAndServices) {
    ASSERT_TRUE(sourceDir().exists()) << sourceDir().path().toStdString();
    std::set<std::pair<QString, QString>> used;
    int files = 0;
    for (const QString& file : sourceFiles()) {
        if (file.startsWith(QStringLiteral("shell/")))
            continue;
        QFile in(sourceDir().filePath(file));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
        ++files;
        for (const Static& s : statics(QString::fromUtf8(in.readAll()))) {
            const bool allowed =
                std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed& a) {
                    return file == QLatin1String(a.file) && s.name == QLatin1String(a.name);
                });
            if (allowed) {
                used.insert({file, s.name});
                continue;
            }
            ADD_FAILURE() << "src/" << file.toStdString() << ":" << s.line << ": the "
                          << s.scope.toStdString() << " static \"" << s.declaration.toStdString()
                          << "\" keeps state for the whole process: let the shell make it and "
                             "hand it in (open windows belong to the window keeper)";
        }
    }
    EXPECT_GT(files, 300); // a wrong source path would pass on nothing
    for (const Allowed& a : kAllowed)
        EXPECT_TRUE(used.count({QLatin1String(a.file), QLatin1String(a.name)}))
            << a.file << ": " << a.name << " is gone; take it out of kAllowed";
}

} // namespace
