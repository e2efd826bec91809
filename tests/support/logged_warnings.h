#pragma once

#include <QStringList>
#include <QtGlobal>

namespace relquill::test {

// The warnings the program logs while one of these lives (one at a time).
class LoggedWarnings {
public:
    LoggedWarnings() {
        texts().clear();
        m_saved = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                texts() << text;
        });
    }
    ~LoggedWarnings() { qInstallMessageHandler(m_saved); }
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;

    static QStringList& texts() {
        static QStringList logged;
        return logged;
    }

private:
    QtMessageHandler m_saved = nullptr;
};

} // namespace relquill::test
