#pragma once
// Problem log of the XML submission documents: "log_erro_<name>.dat" beside the
// documents, one line per problem, in CP1252, each ended by CR LF:
//   "Registro:<reg>  Descrição do Erro: <description>  (Campo:<campo>)  "
// The callers' texts bring their own leading blank.
#include <QString>
#include <stdexcept>

namespace qolt::xmlexport {

// The log file could not be created, opened or written: ends the generator.
class XmlLogError : public std::runtime_error {
public:
    explicit XmlLogError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class XmlErrorLog {
public:
    // `folder` is the output folder as the window holds it (ending with a separator).
    explicit XmlErrorLog(QString folder = QString()) : m_folder(std::move(folder)) {}

    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }

    // Path text of the log of the document `nomearq` ("PPA" -> <folder>log_erro_PPA.dat).
    QString logPathText(const QString& nomearq) const;

    // Appends one problem line (the file is opened, appended to and closed at every
    // call). `arquiv`, `tabela` and `seq` are accepted for the callers' sake and not
    // written. Returns 0. Throws XmlLogError when the file cannot be written.
    int Log_erro(const QString& arquiv, const QString& reg, const QString& campo, const QString& nomearq,
                 const QString& tabela, int seq, int erro) const;

    // Appends the line of (`reg`, `campo`, `erro`) to the file at the local path
    // `path` (named `pathText` in messages). Throws XmlLogError when it cannot be
    // written; the reason says "disco cheio" for a full disk.
    static void appendLine(const QString& path, const QString& pathText, const QString& reg, const QString& campo,
                           int erro);

    // The line as written, without its CR LF (the description of `erro` is the
    // one the text files' log uses: qolt::logErroDescricao).
    static QString line(const QString& reg, const QString& campo, int erro);

private:
    QString m_folder;
};

} // namespace qolt::xmlexport
