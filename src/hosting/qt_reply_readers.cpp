/*
 * Answers questions about one reply body with Qt's JSON, XML and regular-expression readers.
 * QtReplyReaders::answer gives the body to one helper per kind of question, and a helper fills a
 * vector whose indexes match those of its questions. JSON is parsed whole and then walked path by
 * path, XML is streamed once against all paths, and regexes are grouped so that equal patterns
 * share a match. Nothing is kept between calls; the stop flag is polled before the JSON, at each
 * XML token and before each pattern.
 */
#include "hosting/qt_reply_readers.h"

#include "hosting/qt_json.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>

namespace relquill {

namespace {

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool stopped(const std::atomic<bool>* stop) {
    // A null flag means the work cannot be stopped. Relaxed order is enough because the flag
    // announces no other data.
    return stop && stop->load(std::memory_order_relaxed);
}

// Counted in bytes of UTF-8; a longer pattern is skipped and its questions stay unanswered.
constexpr std::size_t kLongestPattern = 1000;

// One XML path: "/a/b/c" from the root, "//c" anywhere; a last step "@name" reads an attribute.
struct XmlPath {
    // Empty parts are dropped, so "//url" gives the one step "url", and "/rsp/@status" gives the
    // step "rsp" with the attribute "status". A path without a leading slash counts from the root.
    explicit XmlPath(std::string_view path) {
        const QString wanted = qtText(path);
        anywhere = wanted.startsWith(QLatin1String("//"));
        steps = wanted.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!steps.isEmpty() && steps.last().startsWith(QLatin1Char('@')))
            attribute = steps.takeLast().mid(1);
    }

    // Whether the open elements (the innermost last) are the ones the path names.
    bool matches(const QStringList& open) const {
        // A path from the root needs exactly its own depth, while "//" needs only the innermost
        // elements to agree. With rsp, image, url open, "//image/url" has offset 1 and compares
        // url, then image. A path without element steps, such as "//@id", matches nothing.
        if (steps.isEmpty() || (anywhere ? open.size() < steps.size() : open.size() != steps.size()))
            return false;
        const qsizetype offset = open.size() - steps.size();
        for (qsizetype i = steps.size() - 1; i >= 0; --i) {
            if (open[offset + i] != steps[i])
                return false;
        }
        return true;
    }

    bool anywhere = false;
    QStringList steps;
    QString attribute;
};

// The first element or attribute each path names, in one pass over the reply: an element gives its
// text with its children's.
void answerXml(std::string_view body, const std::vector<std::string>& paths, std::size_t longest,
               const std::atomic<bool>* stop, std::vector<std::optional<std::string>>& answers) {
    answers.assign(paths.size(), std::nullopt);
    std::vector<XmlPath> wanted;
    for (const std::string& path : paths)
        wanted.emplace_back(path);
    // A path is settled when its first element starts, but `open` drops only once its answer is
    // stored. The loop can therefore end before the reply does, yet not while an element's text is
    // still being gathered.
    std::vector<bool> settled(paths.size(), false);
    std::size_t open = paths.size();
    std::map<std::size_t, std::pair<qsizetype, QString>> collecting; // path → (depth, text so far)
    QXmlStreamReader reader(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    QStringList elements;
    while (open > 0 && !reader.atEnd() && !stopped(stop)) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters) {
            // Several paths may gather at once: over <a>x<b>y</b></a>, "//a" gets "xy" and "//b"
            // gets "y".
            for (auto& [path, text] : collecting) {
                if (static_cast<std::size_t>(text.second.size()) <= longest)
                    text.second += reader.text();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            for (auto it = collecting.begin(); it != collecting.end();) {
                // The depth was noted with the element itself on the list, so this comparison must
                // come before removeLast. For an element begun at depth 3, a child's end at depth
                // 4 is passed over.
                if (it->second.first != elements.size()) {
                    ++it;
                    continue;
                }
                // The one unit beyond `longest` lets the caller see that the text was too long.
                answers[it->first] =
                    it->second.second.left(static_cast<qsizetype>(longest) + 1).toStdString();
                --open;
                it = collecting.erase(it);
            }
            elements.removeLast();
        } else if (token == QXmlStreamReader::StartElement) {
            // name() leaves out a namespace prefix, so <m:url> matches the step "url".
            elements << reader.name().toString();
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                if (settled[i] || !wanted[i].matches(elements))
                    continue;
                settled[i] = true;
                if (wanted[i].attribute.isEmpty()) {
                    collecting.emplace(i, std::pair(elements.size(), QString()));
                } else {
                    // An element without the attribute still settles the path, with an empty text.
                    answers[i] = reader.attributes().value(wanted[i].attribute).toString().toStdString();
                    --open;
                }
            }
        }
    }
    // An element still open when the reply ends or breaks gives nothing.
}

// Group `group` (a number or a name; "" the whole match) of `match`.
std::optional<std::string> groupOf(const QRegularExpression& expression, const QRegularExpressionMatch& match,
                                   std::string_view group, std::size_t longest) {
    const QString name = qtText(group);
    bool number = false;
    const int index = name.isEmpty() ? 0 : name.toInt(&number);
    QString text;
    if (name.isEmpty() || number) {
        // With two groups in the pattern, 0 to 2 are valid and 3 gives nothing. A group that took
        // no part in the match gives an empty text instead.
        if (index < 0 || index > expression.captureCount())
            return std::nullopt;
        text = match.captured(index);
    } else {
        text = match.captured(name);
    }
    return text.left(static_cast<qsizetype>(longest) + 1).toStdString();
}

// Each pattern compiled and matched once over the reply, read into UTF-16 once.
void answerRegexes(std::string_view body, const std::vector<ReplyQuestions::Regex>& regexes,
                   std::size_t longest, const std::atomic<bool>* stop,
                   std::vector<std::optional<std::string>>& answers) {
    answers.assign(regexes.size(), std::nullopt);
    // The keys are views into the patterns in `regexes`, which must stay unchanged while the map
    // lives. Groups "1" and "2" of one pattern land in the same entry.
    std::map<std::string_view, std::vector<std::size_t>> byPattern;
    for (std::size_t i = 0; i < regexes.size(); ++i)
        byPattern[regexes[i].pattern].push_back(i);
    QString text;
    bool converted = false;
    for (const auto& [pattern, questions] : byPattern) {
        if (stopped(stop))
            return;
        if (pattern.empty() || pattern.size() > kLongestPattern)
            continue;
        const QRegularExpression expression(qtText(pattern));
        if (!expression.isValid())
            continue;
        // The body is converted only when a first valid pattern needs it.
        if (!converted) {
            text = qtText(body);
            converted = true;
        }
        const QRegularExpressionMatch match = expression.match(text);
        if (!match.hasMatch())
            continue;
        for (const std::size_t question : questions)
            answers[question] = groupOf(expression, match, regexes[question].group, longest);
    }
}

// The reply parsed once; each path's value as jsonText words it, cut to `longest` + 1 bytes.
void answerJson(std::string_view body, const std::vector<std::vector<JsonStep>>& paths, std::size_t longest,
                std::vector<std::optional<std::string>>& answers) {
    answers.assign(paths.size(), std::nullopt);
    const std::optional<QJsonValue> root = readJson(body);
    if (!root)
        return;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QJsonValue found = jsonValueAt(*root, paths[i]);
        // Only a path that leads nowhere is left unanswered; a null that was found answers "".
        if (found.isUndefined())
            continue;
        std::string text = jsonText(found);
        // The cut may fall inside a UTF-8 character, so whoever shortens the text further has to
        // look for a character's start.
        if (text.size() > longest + 1)
            text.resize(longest + 1);
        answers[i] = std::move(text);
    }
}

} // namespace

ReplyAnswers QtReplyReaders::answer(std::string_view body, const ReplyQuestions& questions,
                                    std::size_t longest, const std::atomic<bool>* stop) const {
    ReplyAnswers answers;
    if (!questions.jsonPaths.empty() && !stopped(stop))
        answerJson(body, questions.jsonPaths, longest, answers.json);
    // Brings the vector to one entry per question even when the JSON step was skipped because of
    // `stop`.
    answers.json.resize(questions.jsonPaths.size());
    if (!questions.xmlPaths.empty())
        answerXml(body, questions.xmlPaths, longest, stop, answers.xml);
    answers.xml.resize(questions.xmlPaths.size());
    if (!questions.regexes.empty())
        answerRegexes(body, questions.regexes, longest, stop, answers.regexes);
    answers.regexes.resize(questions.regexes.size());
    return answers;
}

} // namespace relquill
