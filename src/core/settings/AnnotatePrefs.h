#pragma once

#include "core/settings/Setting.h"

// The editor's kept style: colour (StoredColor text), line width (used above 0), arrow style
// (its raw value), the recent colours ("#RRGGBB" texts, newest first) and the background
// style saved as default (JSON).
namespace AnnotatePrefs {

inline const Setting<QString> color{"annotateColor"};
inline const Setting<double> lineWidth{"annotateLineWidth", 4.0};
inline const Setting<QString> arrowStyle{"annotateArrowStyle"};
inline const Setting<QStringList> recentColors{"annotateRecentColors"};
inline const Setting<QByteArray> backgroundDefaultStyle{"backgroundDefaultStyle"};

} // namespace AnnotatePrefs
