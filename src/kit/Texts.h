#pragma once

#include <QString>

// A text of the program kept as a resource (UTF-8, one line break per line end), returned with
// the CR LF line ends with which the screens hold their texts.
QString textResource(const QString& resourcePath);
