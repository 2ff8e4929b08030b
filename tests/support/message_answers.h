#pragma once

#include <QTimer>
#include <string>
#include <vector>

namespace meridax::testing {

// Answers every message box that opens while it lives, as the operator's OK does, and keeps
// what each said, for a test whose steps show messages.
class MessageAnswers {
 public:
  MessageAnswers();
  struct Said {
    std::string text;
    std::string title;  // of the window the box stood over, as it was then
  };
  const std::vector<Said>& said() const { return said_; }

 private:
  QTimer look_;
  std::vector<Said> said_;
};

}  // namespace meridax::testing
