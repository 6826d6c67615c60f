#pragma once
// What the XML submission generators share (the generator window's side of a
// run) and the frame every generator wraps around its body: a new document
// bound to the root remessa of its own schema, the six header leaves from the
// entity row, the body with its problems logged beside the old log, the write
// through SalvarXML, the new log put in place with the new document, and the
// run's error flag.
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlBackend.h"
#include "platform/xml/XmlBinding.h"
#include "xml_export/XmlErrorLog.h"

#include <QDate>
#include <QString>
#include <stdexcept>

namespace qolt::xmlexport {

class XmlDocumentWriter;

// The generator window's label and bars, as the run and the generators drive them.
class XmlRunView {
public:
    virtual ~XmlRunView() = default;
    virtual void setCurrentFile(const QString& caption) = 0; // shown at once
    virtual void setFileMaximum(int maximum) = 0;
    virtual void setFilePosition(int position) = 0;
    virtual void stepFile() = 0;
    virtual void setOverallMaximum(int maximum) = 0;
    virtual void setOverallPosition(int position) = 0;
    virtual void stepOverall() = 0;
    virtual void focusFolder() = 0;
};

// One run of the generator window, as the generators see it.
struct XmlGenContext {
    explicit XmlGenContext(sql::Backend& backend) : db(backend) {}

    sql::Backend& db;
    QString folder;             // output folder text, ending with a separator
    int ANO = 0;                // exercise year (CADCLI.MEXER)
    int ERROS = 0;              // 1 once a generator of the run logged a problem
    QDate today;                // date written into dataCriacao
    XmlRunView* view = nullptr; // may be null

    // Log_erro of the window: appends to <folder>log_erro_<nomearq>.dat.
    int Log_erro(const QString& arquiv, const QString& reg, const QString& campo, const QString& nomearq,
                 const QString& tabela, int seq, int erro) const
    {
        return XmlErrorLog(folder).Log_erro(arquiv, reg, campo, nomearq, tabela, seq, erro);
    }
};

// The entity of the database (CADCLI.EMPRESA) has no row in TABEMPRESA.
class XmlEntityMissing : public std::runtime_error {
public:
    explicit XmlEntityMissing(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Which column of the entity row gives the header's codigoOrgao.
enum class OrgaoSource { CodAudesp, Empresa };

// What differs between the documents in the frame.
struct SubmissionKind {
    const char* outputFile;   // "PPA.XML"
    const char* logName;      // "PPA" -> log_erro_PPA.dat
    OrgaoSource orgao;
    quint32 tipoRemessa;
    int fileBarMaximum;       // -1: the body sets it
};

inline constexpr SubmissionKind kSubmissionPPA{"PPA.XML", "PPA", OrgaoSource::CodAudesp, 1, -1};
inline constexpr SubmissionKind kSubmissionLDO{"LDO.XML", "LDO", OrgaoSource::Empresa, 2, -1};
inline constexpr SubmissionKind kSubmissionLOA{"LOA.XML", "LOA", OrgaoSource::Empresa, 3, 6};
inline constexpr SubmissionKind kSubmissionAnuais{"Vodado_Anuais.XML", "Vodado_Anuais", OrgaoSource::Empresa, 3, 0};

// The query of the entity that the database belongs to.
inline constexpr const char* kEntitySql = "SELECT * FROM TABEMPRESA WHERE EMPRESA = (SELECT EMPRESA FROM CADCLI)";

// Written into sistemaGerador.
QString sistemaGerador();

// The CPF as the header carries it: every ".", "-" and "/" removed, nothing else changed.
QString cpfGestor(const QString& cpf);

// Whether a value holds a character the document cannot carry as it stands:
// one made a blank when the document is written (see submissionValue) or one
// beyond ISO-8859-1, the declared encoding (written as a character reference).
bool holdsForeignCharacter(const QString& text);

// The text with every character replaced by a blank that XML 1.0 does not
// allow (control characters other than tab, LF and CR; U+FFFE, U+FFFF; half
// of a surrogate pair) or that the court's reader cannot read where ISO-8859-1
// writes it as a byte: the tab, DEL and the C1 controls (an undefined byte of
// the code page, 0x81, 0x8D, 0x8F, 0x90, 0x9D, reads back as one). Values typed
// or pasted with form feeds and the like must not make the document
// unreadable. Line breaks stay (the whole document's text holds its own).
QString withXmlCharactersOnly(QString text);

// A value as a document carries it: every character withXmlCharactersOnly
// blanks, and every CR or LF that is not one of a CR LF pair, made a blank. A
// lone CR or LF (pasted from another system) reads back as a line break of its
// own, or as one the court's reader does not show, splitting or joining the
// words around it. A CR LF pair, the line break of a text typed on several
// lines, stays.
QString submissionValue(QString value);

// Parses the bytes of a document back; raises ESalvarXMLError, naming
// `fileName`, the line and the parser's complaint, when they are not a
// well-formed XML document.
void checkWellFormed(const QByteArray& bytes, const QString& fileName);

// The frame of one generator call:
//
//   SubmissionFrame frame(ctx, kSubmissionPPA);          // entity row read
//   auto remessa = frame.begin<XSD_PPA::TXMLRemessa>();  // document and header
//   ... body, frame.Log_erro(...) for each problem ...
//   frame.save();                                        // file and log in place, ERROS passed on
//
// The old document and its log stay as they were until the new document is
// complete and well-formed: the problems of the call go to a new log beside the
// old one ("log_erro_PPA.dat.tmp"), which save() puts in place right after the
// document (a call without problems removes the old log then). A call that ends
// in an error (a database error, a full disk, a malformed document) leaves
// both old files byte for byte and removes its new log.
class SubmissionFrame {
public:
    // Clears the problem flag, removes a new log that an ended run left, shows
    // the file name and resets the file bar, reads the entity row. Throws
    // XmlEntityMissing when the entity row does not exist (nothing is written
    // then), and qolt::ConvertError when its code is not a whole number.
    SubmissionFrame(XmlGenContext& ctx, const SubmissionKind& kind);
    // Removes the new log when save() did not put it in place.
    ~SubmissionFrame();
    SubmissionFrame(const SubmissionFrame&) = delete;
    SubmissionFrame& operator=(const SubmissionFrame&) = delete;

    // Creates the document (version 1.0, ISO-8859-1, nodes created on demand,
    // indented), binds its root remessa and writes the six header leaves.
    template<class Remessa>
    Remessa begin()
    {
        prepareDocument();
        Remessa root = m_doc.GetDocBinding<Remessa>(QStringLiteral("remessa"));
        root.Set_codigoOrgao(m_codigoOrgao);
        root.Set_cpfGestor(m_cpfGestor);
        root.Set_tipoRemessa(m_kind.tipoRemessa);
        root.Set_ano(quint32(m_ctx.ANO));
        root.Set_dataCriacao(m_ctx.today.toString(QStringLiteral("yyyy-MM-dd")));
        root.Set_sistemaGerador(sistemaGerador());
        return root;
    }

    // Logs a problem into this document's log and sets the problem flag.
    void Log_erro(const QString& arquiv, const QString& reg, const QString& campo, const QString& tabela,
                  int seq, int erro);

    // Writes the document (SalvarXML) with its characters made XML's, puts the
    // new log in place of the old one (or removes the old one when nothing was
    // logged) and, when a problem was logged, sets ERROS. The bytes are parsed
    // back first: a document that is not well-formed raises ESalvarXMLError and
    // no file is written.
    void save();

    // For a document too large to hold as a tree, written as it is made: the
    // declaration, the root remessa and the six header leaves, as begin()
    // writes them into the tree.
    XmlDocumentWriter beginStream();
    // Closes what is still open of `document` and saves it as save() saves the tree.
    void save(XmlDocumentWriter& document);

    // The entity row (CdsAux of the frame), open.
    ClientDataSet& entity() { return m_entity; }
    bool problems() const { return m_problems; }
    xml::TXMLDocument& document() { return m_doc; }
    XmlGenContext& context() { return m_ctx; }
    QString outputPathText() const;

private:
    void prepareDocument();
    void saveBytes(const QByteArray& bytes);
    void logForeignCharacter(const QString& place);
    void putLogInPlace();

    XmlGenContext& m_ctx;
    SubmissionKind m_kind;
    QString m_logText;    // the log's path text in the output folder
    QString m_newLog;     // local path of the log being written beside the old one
    bool m_saved = false;
    ClientDataSet m_entity{QStringLiteral("CdsAux")};
    quint32 m_codigoOrgao = 0;
    QString m_cpfGestor;
    bool m_problems = false;
    xml::TXMLDocument m_doc;
};

} // namespace qolt::xmlexport
