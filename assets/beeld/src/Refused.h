#pragma once

#include <QString>

#include <stdexcept>

namespace beeld {

// A picture that cannot be made: the message names the file and what is wrong with it.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace beeld
