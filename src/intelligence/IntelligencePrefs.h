#pragma once

// The registered on-device intelligence defaults.
namespace IntelligencePrefs {
void registerDefaults();
}
