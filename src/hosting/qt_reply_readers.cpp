#include "hosting/qt_reply_readers.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

namespace relquill {

namespace {

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr std::size_t kLongestPattern = 1000;

} // namespace

std::optional<std::string> QtReplyReaders::xml(std::string_view body, std::string_view path) const {
    // "/a/b/c" from the root, "//c" anywhere; a last step "@name" reads an attribute.
    const QString wanted = qtText(path);
    const bool anywhere = wanted.startsWith(QLatin1String("//"));
    QStringList steps = wanted.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString attribute;
    if (!steps.isEmpty() && steps.last().startsWith(QLatin1Char('@')))
        attribute = steps.takeLast().mid(1);
    if (steps.isEmpty())
        return std::nullopt;
    QXmlStreamReader reader(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    QStringList open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        open << reader.name().toString();
        const bool matches =
            anywhere ? open.size() >= steps.size() && open.mid(open.size() - steps.size()) == steps
                     : open == steps;
        if (!matches)
            continue;
        if (!attribute.isEmpty())
            return reader.attributes().value(attribute).toString().toStdString();
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (reader.hasError())
            return std::nullopt;
        return text.toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> QtReplyReaders::regex(std::string_view body, std::string_view pattern,
                                                 std::string_view group) const {
    if (pattern.empty() || pattern.size() > kLongestPattern)
        return std::nullopt;
    const QRegularExpression expression(qtText(pattern));
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(qtText(body));
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = qtText(group);
    bool number = false;
    const int index = name.isEmpty() ? 0 : name.toInt(&number);
    if (name.isEmpty() || number)
        return index >= 0 && index <= expression.captureCount()
                   ? std::optional(match.captured(index).toStdString())
                   : std::nullopt;
    return match.captured(name).toStdString();
}

} // namespace relquill
