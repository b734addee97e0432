#pragma once

#include <QStringList>

// The warnings of one logging category, written by any thread while this lives, kept in order
// and kept from the test's log; every other message goes on as before. One at a time.
class LoggedLines {
public:
    explicit LoggedLines(const char* category);
    ~LoggedLines();
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    QStringList lines() const;
};
