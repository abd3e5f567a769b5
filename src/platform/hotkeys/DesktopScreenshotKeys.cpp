/*
 * Reads GNOME's screenshot accelerators from GSettings and starts its keyboard settings page. Both
 * depend on the same check of the desktop's name, and on another desktop they give an empty list
 * and start nothing. The table names both places the keys may live in; entries the system lacks
 * are skipped, so no version check is needed.
 */
#include "platform/hotkeys/DesktopScreenshotKeys.h"

#include <QProcess>
#include <QStandardPaths>
#include <gio/gio.h>

namespace {
struct Binding {
    const char* schema;
    const char* key;
};

// GNOME 42 and later keep the screenshot keys in the shell; earlier versions kept them in
// the settings daemon's media keys (as one string or a list of strings).
constexpr Binding kBindings[] = {
    {"org.gnome.shell.keybindings", "show-screenshot-ui"},
    {"org.gnome.shell.keybindings", "screenshot"},
    {"org.gnome.shell.keybindings", "screenshot-window"},
    {"org.gnome.shell.keybindings", "show-screen-recording-ui"},
    {"org.gnome.settings-daemon.plugins.media-keys", "screenshot"},
    {"org.gnome.settings-daemon.plugins.media-keys", "window-screenshot"},
    {"org.gnome.settings-daemon.plugins.media-keys", "area-screenshot"},
    {"org.gnome.settings-daemon.plugins.media-keys", "screenshot-clip"},
    {"org.gnome.settings-daemon.plugins.media-keys", "window-screenshot-clip"},
    {"org.gnome.settings-daemon.plugins.media-keys", "area-screenshot-clip"},
};

// The variable is a colon-separated list, so "ubuntu:GNOME" counts. Whole entries are compared:
// "GNOME-Flashback" alone does not.
bool desktopIsGnome() {
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':');
    for (const QString& desktop : desktops)
        if (desktop.compare("GNOME", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Flattens either form of a setting into out; a value of another type adds nothing. The caller
// keeps its reference to value.
void appendValue(GVariant* value, QStringList& out) {
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        out << QString::fromUtf8(g_variant_get_string(value, nullptr));
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        gsize count = 0;
        const gchar** items = g_variant_get_strv(value, &count);
        for (gsize i = 0; i < count; ++i)
            out << QString::fromUtf8(items[i]);
        // Only the array is ours to free; its strings belong to the variant and were copied into
        // out above.
        g_free(items);
    }
}
} // namespace

namespace DesktopScreenshotKeys {

QStringList accelerators() {
    QStringList out;
    if (!desktopIsGnome())
        return out;
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return out;
    for (const Binding& binding : kBindings) {
        // Looked up first: GSettings aborts the process on a schema or key it lacks.
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, binding.schema, TRUE);
        if (!schema)
            continue;
        if (g_settings_schema_has_key(schema, binding.key)) {
            // With null for backend and path, the default backend and the path fixed in the schema
            // are used.
            GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
            GVariant* value = g_settings_get_value(settings, binding.key);
            appendValue(value, out);
            g_variant_unref(value);
            g_object_unref(settings);
        }
        // The lookup returned a reference, so it is released even when the key is missing.
        g_settings_schema_unref(schema);
    }
    // A disabled binding may be stored as an empty string. QString() compares equal to that, so
    // such entries go too. A combination found under two keys stays twice in the list.
    out.removeAll(QString());
    return out;
}

namespace {
// Empty stands for both "not GNOME" and "program not found", so the callers need a single test.
QString keyboardSettingsProgram() {
    if (!desktopIsGnome())
        return {};
    return QStandardPaths::findExecutable("gnome-control-center");
}
} // namespace

bool hasKeyboardSettings() {
    return !keyboardSettingsProgram().isEmpty();
}

// Looks the program up again, so a call without hasKeyboardSettings() first is fine. Being
// detached, the settings window outlives this process.
void openKeyboardSettings() {
    const QString program = keyboardSettingsProgram();
    if (!program.isEmpty())
        QProcess::startDetached(program, {"keyboard"});
}

} // namespace DesktopScreenshotKeys
