#pragma once

#include "hosting/json_rules.h"

#include <QJsonValue>

#include <optional>
#include <string>
#include <string_view>

namespace relquill {

// Reads JSON from someone else with QJsonDocument, its limits checked first (prepareJson). Any value
// may stand at the top, a bare text or number too. None on failure, with why in `error` (Russian).
std::optional<QJsonValue> readJson(std::string_view bytes, std::string* error = nullptr);

// A value as text: a text as it stands, a number as written when whole (64-bit exact), true/false;
// an array or object as compact JSON; null and nothing as "".
std::string jsonText(const QJsonValue& value);

// The value `steps` lead to from `root`; undefined when they lead nowhere.
QJsonValue jsonValueAt(const QJsonValue& root, const std::vector<JsonStep>& steps);

} // namespace relquill
