/*
 * Parses the bytes of an uploader file as JSON and sorts the root object's members by shape into
 * plain maps, which checkCustomUploader then judges. Only the JSON form is decided here; what the
 * members mean is left to that check.
 */
#include "hosting/uploader_file.h"

#include "hosting/qt_json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace relquill {

namespace {

UploaderFileMembers membersOf(const QJsonObject& object) {
    UploaderFileMembers members;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = it.key().toStdString();
        const QJsonValue value = it.value();
        if (value.isNull()) {
            continue;
        } else if (value.isObject()) {
            // Indexing creates the entry, so an empty object is still recorded as present.
            auto& pairs = members.objects[key];
            const QJsonObject inner = value.toObject();
            for (auto member = inner.begin(); member != inner.end(); ++member) {
                // A nested object or array keeps its name but gets no text: in {"a": 1, "b": [2]},
                // b is paired with nullopt.
                const bool text = !member.value().isObject() && !member.value().isArray();
                pairs.emplace_back(member.key().toStdString(),
                                   text ? std::optional(jsonText(member.value())) : std::nullopt);
            }
        } else {
            // An array is recorded twice, as one text here and item by item in lists below.
            members.texts[key] = jsonText(value);
            if (value.isArray()) {
                auto& items = members.lists[key];
                for (const QJsonValue item : value.toArray())
                    items.push_back(jsonText(item));
            }
        }
    }
    return members;
}

} // namespace

UploaderRead readCustomUploader(std::string_view bytes) {
    std::string error;
    const std::optional<QJsonValue> root = readJson(bytes, &error);
    if (!root || !root->isObject()) {
        UploaderRead read;
        read.error = "не файл загрузчика (JSON): " + (root ? std::string("не объект") : error);
        return read;
    }
    return checkCustomUploader(membersOf(root->toObject()));
}

} // namespace relquill
