// SPDX-License-Identifier: MIT
// A message presenter for tests: answers boxes from a script and records what was shown.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontends/desktop/dialogs/message_boxes.h"

struct ShownBox {
  QWidget* owner;
  std::string caption;
  std::string text;
  MessageKind kind;
};

class ScriptedPresenter : public MessagePresenter {
 public:
  ScriptedPresenter() { previous = SetPresenter(this); }
  ~ScriptedPresenter() override { SetPresenter(previous); }

  int Present(QWidget* owner, const std::string& caption, const std::string& text,
              MessageKind kind) override {
    shown.push_back({owner, caption, text, kind});
    // Another box may be shown from this one's loop.
    const ShownBox box = shown.back();
    // A real box runs an event loop of its own until it is answered.
    if (nestedLoopMs > 0) {
      QEventLoop loop;
      QTimer::singleShot(nestedLoopMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
    if (answer) return answer(box);
    if (!answers.empty()) {
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return kind == MessageKind::YesNo ? kButtonNo : kButtonOk;
  }

  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : shown) texts.push_back(box.text);
    return texts;
  }
  // Their texts and kinds.
  std::vector<std::pair<std::string, MessageKind>> Boxes() const {
    std::vector<std::pair<std::string, MessageKind>> boxes;
    for (const ShownBox& box : shown) boxes.emplace_back(box.text, box.kind);
    return boxes;
  }

  std::deque<int> answers;
  std::vector<ShownBox> shown;
  // When set, answers every box instead of `answers`.
  std::function<int(const ShownBox&)> answer;
  // How long each box runs the event loop before it is answered; 0: answered at once.
  int nestedLoopMs = 0;

 private:
  MessagePresenter* previous = nullptr;
};
