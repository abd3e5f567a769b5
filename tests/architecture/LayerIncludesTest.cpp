// Reads every include line of src/ and checks it against the layers
//   core ← platform ← design/util/export ← features ← shell
// (an include may only name a file of its own layer or of a layer to its left), against the
// order among features and among the tiers of a feature, and that no include cycle joins
// two folders. Each failure names the including file and the include.
// Also checks that only the shell keeps process-wide instances.
#include "SourceFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

// The layer of a folder of src/: every folder not named here is a feature.
int layerOf(const QString& folder) {
    static const QHash<QString, int> layers{{"core", 0}, {"platform", 1}, {"design", 2},
                                            {"util", 2}, {"export", 2},   {"shell", 4}};
    return layers.value(folder, 3);
}

const char* layerName(int layer) {
    static const char* names[] = {"core", "platform", "design/util", "features", "shell"};
    return names[layer];
}

// The order among features: a feature may include only features of a lower rank, so that
// a new edge between two features is a decision taken here. A feature not listed has no
// rank yet, which fails too.
int featureRank(const QString& feature) {
    static const QHash<QString, int> ranks{
        {"background", 0}, {"history", 0},      {"hotkeys", 0},     {"ocr", 0},      {"pin", 0},
        {"updates", 0},    {"intelligence", 1}, {"recording", 1},   {"capture", 2},  {"library", 2},
        {"studio", 2},     {"desktop", 3},      {"scrolling", 3},   {"settings", 3}, {"tools", 3},
        {"annotate", 4},   {"onboarding", 4},   {"quickaccess", 5}, {"selftest", 6}};
    return ranks.value(feature, -1);
}

// The large features are split into tiers, one subfolder each, lowest first: a file may
// include files of its own tier and of lower ones. Every source of such a feature lies in
// one of its tiers.
const QHash<QString, QStringList>& featureTiers() {
    static const QHash<QString, QStringList> tiers{{"studio", {"model", "render", "window"}},
                                                   {"annotate", {"document", "canvas", "window"}},
                                                   {"recording", {"core", "session", "editor"}},
                                                   {"capture", {"core", "selection", "flow"}}};
    return tiers;
}

// Folder edges allowed to close a cycle between features: none. A feature uses another
// one's services in one direction only, and opens other features' windows through the
// shell's navigation. The test fails on a stale entry, so the list can only shrink. Never
// add one.
const std::set<std::pair<QString, QString>> kRemainingFeatureEdges{};

// Headers of the system libraries, and of the OS services that have a platform interface
// (processes, local sockets, D-Bus): only src/platform includes them.
bool isSystemLibraryHeader(const QString& include) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(xcb/|X11/|xkbcommon/|libav|libsw|tesseract/|leptonica/|opencv2/|libheif/|"
        "canberra\\.h|zbar|pocketsphinx|sphinxbase/|gio/|glib|curl/|sodium|zlib\\.h|"
        "QProcess$|QLocalServer$|QLocalSocket$|QDBus|sys/socket\\.h$|sys/un\\.h$|poll\\.h$)"));
    return pattern.match(include).hasMatch();
}

struct Include {
    QString file;   // including file, relative to src/
    QString target; // included file, relative to src/
    int line = 0;
};

QString folderOf(const QString& path) {
    const qsizetype slash = path.indexOf('/');
    return slash < 0 ? QStringLiteral("shell") : path.left(slash); // src/*.cpp would be shell
}

// The tier of a file of a tiered feature (its index in featureTiers()), -1 when it lies
// outside every tier, and none for a feature without tiers.
std::optional<int> tierOf(const QString& path) {
    const QStringList parts = path.split('/');
    const auto tiers = featureTiers().find(parts.value(0));
    if (tiers == featureTiers().end())
        return std::nullopt;
    return parts.size() > 2 ? int(tiers->indexOf(parts.value(1))) : -1;
}

QString describe(const Include& include) {
    return QStringLiteral("src/%1:%2 includes \"%3\"")
        .arg(include.file)
        .arg(include.line)
        .arg(include.target);
}

// Hands each line of `file` (relative to src/) to `visit` with its number; false when the
// file cannot be read.
bool forEachLine(const QString& file,
                 const std::function<void(int number, const QString& line)>& visit) {
    QFile in(sourceDir().filePath(file));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    int number = 0;
    while (!in.atEnd())
        visit(++number, QString::fromUtf8(in.readLine()));
    return true;
}

class LayerIncludes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(sourceDir().exists()) << sourceDir().path().toStdString();
        const QStringList files = sourceFiles();
        const QSet<QString> known(files.begin(), files.end());

        static const QRegularExpression includeLine(
            QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"));
        includes_ = new std::vector<Include>;
        libraryIncludes_ = new std::vector<Include>;
        for (const QString& file : files) {
            const bool read = forEachLine(file, [&](int number, const QString& line) {
                const QRegularExpressionMatch m = includeLine.match(line);
                if (!m.hasMatch())
                    return;
                const QString name = m.captured(1);
                // Names are relative to src/; a bare name may be a file beside the includer.
                QString target = name;
                if (!known.contains(target))
                    target = QDir::cleanPath(QFileInfo(file).path() + '/' + name);
                if (known.contains(target))
                    includes_->push_back({file, target, number});
                else if (isSystemLibraryHeader(name))
                    libraryIncludes_->push_back({file, name, number});
            });
            ASSERT_TRUE(read) << file.toStdString();
        }
    }
    static void TearDownTestSuite() {
        delete includes_;
        delete libraryIncludes_;
    }

    static std::vector<Include>* includes_;
    static std::vector<Include>* libraryIncludes_;
};

std::vector<Include>* LayerIncludes::includes_ = nullptr;
std::vector<Include>* LayerIncludes::libraryIncludes_ = nullptr;

TEST_F(LayerIncludes, SourcesAreFound) {
    // A wrong source path would make every other check pass on nothing.
    EXPECT_GT(includes_->size(), 500u);
}

TEST_F(LayerIncludes, NoIncludeGoesAgainstTheLayerOrder) {
    for (const Include& include : *includes_) {
        const int from = layerOf(folderOf(include.file));
        const int to = layerOf(folderOf(include.target));
        EXPECT_LE(to, from) << describe(include).toStdString() << ": " << layerName(from)
                            << " may not include " << layerName(to);
    }
}

TEST_F(LayerIncludes, OnlyPlatformIncludesSystemLibraries) {
    for (const Include& include : *libraryIncludes_)
        if (folderOf(include.file) != QLatin1String("platform"))
            ADD_FAILURE() << describe(include).toStdString() << ": only platform may include it";
}

TEST_F(LayerIncludes, NoIncludeCycleJoinsTwoFolders) {
    // Folder graph, with one include kept per edge to name it.
    std::map<QString, std::map<QString, Include>> edges;
    std::set<std::pair<QString, QString>> seen;
    for (const Include& include : *includes_) {
        const QString from = folderOf(include.file);
        const QString to = folderOf(include.target);
        if (from == to)
            continue;
        seen.insert({from, to});
        if (!kRemainingFeatureEdges.count({from, to}))
            edges[from].emplace(to, include);
    }
    for (const auto& [from, to] : kRemainingFeatureEdges)
        EXPECT_TRUE(seen.count({from, to}))
            << "no include from " << from.toStdString() << "/ to " << to.toStdString()
            << "/ is left: remove the edge from kRemainingFeatureEdges";

    // Strongly connected components (Tarjan); one of more than one folder is a cycle.
    std::map<QString, int> index, low;
    std::set<QString> onStack;
    std::vector<QString> stack;
    std::vector<std::vector<QString>> cycles;
    int counter = 0;
    std::function<void(const QString&)> visit = [&](const QString& v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack.insert(v);
        for (const auto& [w, include] : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        std::vector<QString> component;
        QString w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            component.push_back(w);
        } while (w != v);
        if (component.size() > 1)
            cycles.push_back(component);
    };
    std::vector<QString> folders;
    for (const auto& [from, targets] : edges)
        folders.push_back(from);
    for (const QString& folder : folders)
        if (!index.count(folder))
            visit(folder);

    for (const std::vector<QString>& cycle : cycles) {
        const std::set<QString> members(cycle.begin(), cycle.end());
        QStringList lines;
        // Includes down the layer order never close a cycle on their own: list the others.
        for (const QString& from : cycle)
            for (const auto& [to, include] : edges[from])
                if (members.count(to) && layerOf(to) >= layerOf(from))
                    lines << QStringLiteral("  %1/ -> %2/: %3").arg(from, to, describe(include));
        ADD_FAILURE() << "include cycle between folders:\n" << lines.join('\n').toStdString();
    }
}

// What breaks the order among features and among a feature's tiers, one line each.
QStringList orderFaults(const std::vector<Include>& includes) {
    QStringList faults;
    for (const Include& include : includes) {
        const QString from = folderOf(include.file);
        const QString to = folderOf(include.target);
        if (layerOf(from) != 3 || layerOf(to) != 3)
            continue;
        if (from != to) {
            const int fromRank = featureRank(from), toRank = featureRank(to);
            if (fromRank < 0 || toRank < 0)
                faults << QStringLiteral("%1: give %2/ a rank in featureRank()")
                              .arg(describe(include), fromRank < 0 ? from : to);
            else if (toRank >= fromRank)
                faults << QStringLiteral("%1: %2/ (rank %3) may not include %4/ (rank %5)")
                              .arg(describe(include), from)
                              .arg(fromRank)
                              .arg(to)
                              .arg(toRank);
            continue;
        }
        const std::optional<int> fromTier = tierOf(include.file), toTier = tierOf(include.target);
        if (fromTier && toTier && *fromTier >= 0 && *toTier > *fromTier)
            faults << QStringLiteral("%1: a file of %2/%3/ may not include one of %2/%4/")
                          .arg(describe(include), from, featureTiers()[from][*fromTier],
                               featureTiers()[from][*toTier]);
    }
    return faults;
}

TEST_F(LayerIncludes, FeaturesAndTheirTiersIncludeOnlyDownwards) {
    const QStringList faults = orderFaults(*includes_);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST(FeatureOrder, EveryFileOfATieredFeatureLiesInATier) {
    for (const QString& file : sourceFiles())
        EXPECT_NE(tierOf(file).value_or(0), -1)
            << "src/" << file.toStdString() << ": move it into one of "
            << featureTiers()[folderOf(file)].join(", ").toStdString();
}

TEST(FeatureOrder, EachKindOfFaultIsFound) {
    // Planted includes, one per rule; none of these files exists.
    const struct {
        Include include;
        const char* names;
    } plants[] = {
        {{"history/A.cpp", "studio/model/B.h", 1}, "rank 0"},      // up the feature order
        {{"studio/model/A.cpp", "capture/core/B.h", 2}, "rank 2"}, // to a feature of its rank
        {{"newfeature/A.cpp", "history/B.h", 3}, "newfeature/"},   // a feature without rank
        {{"studio/model/A.cpp", "studio/window/B.h", 4}, "studio/model/"}, // up the tiers
    };
    for (const auto& plant : plants) {
        const QStringList faults = orderFaults({plant.include});
        ASSERT_EQ(faults.size(), 1) << describe(plant.include).toStdString();
        EXPECT_TRUE(faults.first().contains(plant.names)) << faults.first().toStdString();
    }
    // Down the order, and within a tier, is allowed.
    EXPECT_TRUE(orderFaults({{"studio/window/A.cpp", "studio/model/B.h", 5},
                             {"studio/render/A.cpp", "intelligence/B.h", 6}})
                    .isEmpty());
    EXPECT_EQ(tierOf("studio/A.cpp"), -1);
    EXPECT_EQ(tierOf("library/A.cpp"), std::nullopt);
}

TEST(ProcessWideInstances, OnlyTheShellKeepsThem) {
    // A `static … shared()` accessor is a process-wide instance that every caller can reach
    // around its constructor. The shell builds each service once and hands it in, so only
    // src/shell may declare one.
    static const QRegularExpression accessor(
        QStringLiteral("\\bstatic\\b[^;(){}]*\\bshared\\s*\\(\\s*\\)"));
    int files = 0;
    for (const QString& file : sourceFiles()) {
        if (folderOf(file) == QLatin1String("shell"))
            continue;
        ++files;
        const bool read = forEachLine(file, [&](int number, const QString& line) {
            if (accessor.match(line).hasMatch())
                ADD_FAILURE() << "src/" << file.toStdString() << ":" << number << ": \""
                              << line.trimmed().toStdString()
                              << "\" is a process-wide accessor: let the shell build the "
                                 "service and hand it in";
        });
        EXPECT_TRUE(read) << file.toStdString();
    }
    EXPECT_GT(files, 300); // a wrong source path would pass on nothing
}

} // namespace
