// Copyright 2026 Harrowfen. All rights reserved.
//
// The small services the windows offer to the program's logic. Logic classes (the import run,
// the folder scan, the option panel's restore, the start-up sequence) talk to the screen only
// through these, so tests can drive them with a scripted host and no screen.

#ifndef TABLOQUILL_SHELL_UI_HOST_H_
#define TABLOQUILL_SHELL_UI_HOST_H_

#include <QString>
#include <QStringList>

namespace tq {

// Window pointer setting values, as stored per window.
inline constexpr int kPointerDefault = 0;  // the arrow
inline constexpr int kPointerBusy = 11;    // the hourglass; doubles as the busy flag
inline constexpr int kPointerCustom = 99;  // the window's own pointer image

enum class MessageIcon { kNone, kWarning };

// Message boxes. Texts are passed exactly as the program composes them (CR and CR LF included);
// an implementation that draws them may translate the line breaks for display.
class MessageHost {
 public:
  virtual ~MessageHost() = default;
  // A box with only an OK button; returns when the user closes it.
  virtual void ShowMessage(const QString& text, const QString& title, MessageIcon icon) = 0;
  // A box with Yes and No, Yes the default button, no icon. True for Yes.
  virtual bool AskYesNo(const QString& text, const QString& title) = 0;
};

// The input box: a prompt, a title and a default answer. Returns the text typed, or an empty
// text when the user cancels (the two are not told apart, as callers never need to).
class InputHost {
 public:
  virtual ~InputHost() = default;
  virtual QString InputBox(const QString& prompt, const QString& title,
                           const QString& default_answer) = 0;
};

// One window's pointer setting. Long operations set kPointerBusy and back to kPointerDefault;
// hover handlers and list-editing commands read it.
class PointerHost {
 public:
  virtual ~PointerHost() = default;
  virtual int Pointer() const = 0;
  virtual void SetPointer(int value) = 0;
};

// Lets pending window events run during a long loop on the one user-interface thread.
class YieldHost {
 public:
  virtual ~YieldHost() = default;
  virtual void Yield() = 0;
};

// Progress of a long run, with a way for the user to ask it to stop.
class ProgressHost {
 public:
  virtual ~ProgressHost() = default;
  virtual void Begin(int file_count) = 0;
  // file_index counts from 1; rows_done counts the rows stored for that file so far;
  // file_share is how much of that file is done, from 0 to 1 (its data lines gone through).
  virtual void Update(int file_index, int file_count, long long rows_done, double file_share) = 0;
  virtual bool CancelRequested() const = 0;
  virtual void End() = 0;
  // True to hear of every row as soon as its statement has returned, not only now and
  // then (a batch caller that must know exactly which rows are stored).
  virtual bool WantsEveryRow() const { return false; }
};

// What a file-open dialog is asked to show. The filter uses the "name|pattern|name|pattern|"
// form; the flags are those of the common file dialog and only record the request.
struct FileOpenRequest {
  QString title;
  QString filter;
  long flags = 0;
  bool multi_select = false;
  QString start_folder;
};

class FileDialogHost {
 public:
  virtual ~FileDialogHost() = default;
  // The chosen full paths in the dialog's order; empty when the user cancels.
  virtual QStringList ShowOpen(const FileOpenRequest& request) = 0;
  // The folder browser: the chosen folder's path, or an empty text when the user cancels.
  virtual QString BrowseForFolder(const QString& prompt, const QString& start_folder) = 0;
};

}  // namespace tq

#endif  // TABLOQUILL_SHELL_UI_HOST_H_
