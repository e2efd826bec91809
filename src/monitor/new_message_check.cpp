#include "monitor/new_message_check.h"

#include "core/case_fold.h"

#include <string>

namespace relquill {

int compareFigures(std::string_view a, std::string_view b) {
    // char_traits<char> compares bytes as unsigned, and UTF-8 byte order is code point order.
    return foldCase(a).compare(foldCase(b));
}

bool NewMessageCheck::tick(const Value& msg) {
    // "выйти из аккаунта" empties the figures: that says nothing about the inbox. Taken as figures
    // that fell, it would lower the announced ones to nothing, and the first page after the next
    // log-in would announce again what was announced before.
    const std::string current = msg.toText();
    if (msg.isEmpty() || current.empty())
        return false;
    const int order = compareFigures(current, m_announced.toText());
    if (order < 0)
        m_announced = Value(current);
    if (order <= 0)
        return false;
    m_announced = Value(current);
    return true;
}

} // namespace relquill
