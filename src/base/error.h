#pragma once
// The one exception type of the program: its message names the file or value and what is wrong.

#include <QString>
#include <stdexcept>
#include <string>

namespace tess {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    explicit Error(const char* message) : std::runtime_error(message) {}
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }
};

} // namespace tess
