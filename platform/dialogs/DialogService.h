#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace qolt {

enum class DialogIcon { None, Information, Warning, Error, Question };

enum DialogButton : int {
    NoButton = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
};

struct MessageRequest {
    QString caption;
    QString text;
    DialogIcon icon = DialogIcon::None;
    int buttons = Ok;                       // OR of DialogButton
    DialogButton defaultButton = NoButton;  // NoButton: the first of `buttons`
    // Captions that replace the standard ones of some buttons (a choice
    // between two actions shown on the Yes and No buttons).
    QMap<int, QString> buttonTexts = {};
    // Closing the window without a button answers NoButton (a choice between
    // two actions, where closing must do neither). Otherwise closing answers
    // Cancel, else No, else Ok, whichever the message offers.
    bool closingChoosesNothing = false;
};

// Every message box, question, folder choice and "open this document" of the
// program goes through the one service installed here, so that a run can be
// driven headless in tests with scripted answers.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows the message and returns the button pressed.
    virtual DialogButton message(const MessageRequest& request) = 0;
    // Returns the chosen folder or an empty text when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
    // Returns the chosen file or an empty text when cancelled. `filter` is a
    // file-dialog filter ("Banco (*.db *.mdb)", several joined by ";;"); its
    // patterns match file names without regard to case on every platform.
    virtual QString chooseOpenFile(const QString& title, const QString& startFolder, const QString& filter) = 0;
    // Opens a document with the desktop's default handler; false when it could not.
    virtual bool openDocument(const QString& localPath) = 0;
    // The same without waiting: returns once the opening has started and
    // tells `done` whether the document was opened, on `context`'s thread and
    // never once `context` is destroyed. By default it opens the document
    // with openDocument() and tells `done` before it returns.
    virtual void startOpeningDocument(const QString& localPath, QObject* context,
                                      std::function<void(bool opened)> done);

    // Conveniences over message().
    void inform(const QString& caption, const QString& text, DialogIcon icon = DialogIcon::Information);
    // The platform's plain message: no icon, the application's title as caption.
    void showMessage(const QString& text);
    bool askYesNo(const QString& caption, const QString& text, DialogIcon icon = DialogIcon::Question,
                  DialogButton defaultButton = Yes);
    // A document that is there but that no program opened (a desktop without
    // a program for its type): says where it is, so the user can open it
    // another way. `document` names it as the user knows it ("o arquivo de
    // log"); `localPath` is its place on this machine.
    void tellNotOpened(const QString& document, const QString& localPath);

    // The installed service; without one, the default service (the desktop's
    // message boxes once the program has set them as default; without a
    // desktop, messages go to the log and get their default button).
    static DialogService& instance();
    // Installs `service` (not owned; nullptr restores the default).
    static void setInstance(DialogService* service);
    // The service installed now (nullptr: none, the default serves).
    static DialogService* installed();
    // Sets the service used while none is installed (not owned).
    static void setDefault(DialogService* service);
};

// The button a message gets when none was chosen: the first of `buttons`.
DialogButton firstButton(int buttons);

// What a message answers when it is closed without a button (its window's
// close button, Escape on a choice, a close from the program): NoButton for a
// choice whose close chooses nothing, else Cancel, else No, else Ok, whichever
// it offers.
DialogButton closingAnswer(const MessageRequest& request);

// Whether the file name of `path` matches one of the patterns of the
// file-dialog filter `filter`, without regard to case; an empty filter, or
// one without patterns, matches every file.
bool fileMatchesFilter(const QString& path, const QString& filter);

// For tests: records what was shown and answers from queues. A message whose
// queue is empty gets its default button (or its first button).
class ScriptedDialogService : public DialogService {
public:
    struct Shown {
        MessageRequest request;
        DialogButton answer;
    };

    ScriptedDialogService();   // installs itself
    ~ScriptedDialogService() override; // restores the default

    void answerNext(DialogButton answer) { m_answers << answer; }
    void folderNext(const QString& folder) { m_folders << folder; }
    // A file the dialog would not list (its name does not match the filter)
    // cannot be chosen: that choice comes back as a cancel.
    void fileNext(const QString& file) { m_files << file; }
    // From now on every document fails to open, as on a desktop without a
    // handler for its type.
    void failOpening(bool fail = true) { m_openFails = fail; }

    DialogButton message(const MessageRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    QString chooseOpenFile(const QString& title, const QString& startFolder, const QString& filter) override;
    bool openDocument(const QString& localPath) override;

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QStringList openedDocuments() const { return m_opened; }
    // The filter of the last file dialog.
    QString lastFileFilter() const { return m_lastFilter; }
    void clear() { m_shown.clear(); m_opened.clear(); }

private:
    QList<DialogButton> m_answers;
    QStringList m_folders;
    QStringList m_files;
    QList<Shown> m_shown;
    QStringList m_opened;
    QString m_lastFilter;
    bool m_openFails = false;
};

} // namespace qolt
