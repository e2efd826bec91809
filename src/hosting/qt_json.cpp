/*
 * Parses JSON bytes with Qt, follows a path into the result and words a value as text. readJson
 * runs prepareJson first, and a problem reported there ends the reading before Qt sees the text.
 * The value it returns can go to jsonValueAt, and what that finds to jsonText. No state is kept
 * between calls.
 */
#include "hosting/qt_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

#include <algorithm>

namespace relquill {

std::optional<QJsonValue> readJson(std::string_view bytes, std::string* error) {
    const PreparedJson prepared = prepareJson(bytes);
    if (!prepared.problem.empty()) {
        if (error)
            *error = prepared.problem;
        return std::nullopt;
    }
    // QJsonDocument takes an array or an object alone at the top: the value goes into an array of one.
    QByteArray text;
    text.reserve(static_cast<qsizetype>(prepared.text.size()) + 2);
    text += '[';
    text.append(prepared.text.data(), static_cast<qsizetype>(prepared.text.size()));
    text += ']';
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    // The size check refuses what the added brackets would make valid: "1,2" turns into an array
    // of two, blank text into an array of none.
    if (parse.error != QJsonParseError::NoError || document.array().size() != 1) {
        if (error) {
            // Qt's offset counts the added "[", so one comes off. The clamp keeps the position
            // within the prepared text, which is two bytes shorter than `text`.
            const auto at =
                static_cast<std::size_t>(std::clamp<qsizetype>(parse.offset - 1, 0, text.size() - 2));
            const auto line =
                std::count(prepared.text.begin(), prepared.text.begin() + static_cast<long>(at), '\n');
            *error = "ошибка в строке " + std::to_string(line + 1);
        }
        return std::nullopt;
    }
    return document.array().first();
}

std::string jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().toStdString();
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::Double:
        // Integers held in 64 bits bypass double, which would turn 9007199254740993 into
        // 9007199254740992.
        if (value.toVariant().userType() == QMetaType::LongLong)
            return std::to_string(value.toInteger());
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString();
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    case QJsonValue::Object:
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

QJsonValue jsonValueAt(const QJsonValue& root, const std::vector<JsonStep>& steps) {
    QJsonValue at = root;
    for (const JsonStep& step : steps) {
        if (step.index) {
            const QJsonArray array = at.toArray();
            // An array of two takes index 0 or 1. The bound is checked before the index is
            // narrowed to qsizetype.
            if (!at.isArray() || *step.index >= static_cast<std::size_t>(array.size()))
                return QJsonValue(QJsonValue::Undefined);
            at = array.at(static_cast<qsizetype>(*step.index));
        } else {
            if (!at.isObject())
                return QJsonValue(QJsonValue::Undefined);
            // A missing member comes back undefined, while one holding null is found and worded as
            // "".
            at = at.toObject().value(QString::fromStdString(step.member));
            if (at.isUndefined())
                return at;
        }
    }
    return at;
}

} // namespace relquill
