// Rules and results the play screens exchange with the shared settings.
#pragma once

#include "field/field_rules.h"

// The rules a field of this round plays by, from the shared settings.
field::FieldRules fieldRulesFromSettings();
