/*
 * Tests the report control from start to finish. Each fixture test builds a ReportPrinter over an
 * in-memory connector and a report file written to a temporary folder. Its hooks turn each print
 * into a numbered PDF file and stand in for the user at the print dialog. SetUpRun sets the
 * members in the order the program sets them. A test then starts a run through SetAction,
 * PrintReport, Render or ExportPdf and checks the preview window, the error numbers and messages,
 * and the files printed. Further tests cover formula parsing, the size limit on report files, the
 * default hooks' path and clock handling, and Qt's own print dialog with the file name it
 * proposes.
 */
#include "platform/controls/report/report_printer.h"

#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include "platform/controls/report/report_errors.h"
#include "platform/controls/report/report_file.h"
#include "platform/controls/report/report_preview.h"
#include "platform/controls/report/report_render.h"
#include "platform/controls/tests/report_test_support.h"
#include "platform/forms/tests/support/screenshot.h"
#include "platform/win/clock.h"
#include "platform/win/testing/temp_machine_root.h"

namespace {

using namespace controls::report;
using namespace report_test;

// A control set up as the program sets it, over an in-memory data file and a report file in a
// temporary folder; printing goes to PDF files counted in `printed`.
class ReportPrinterTest : public ::testing::Test {
protected:
    // Registers SalesTable(3, 40) under the data file path, table name and password that SetUpRun
    // uses, writes the sales report into the temporary folder, and builds the control over hooks
    // that keep every file inside that folder.
    void SetUp() override {
        // The last argument is the password the table opens with. SetUpRun's "\nTORPAL" must
        // reduce to it, and two of the failed-start rows change it so that the open fails.
        connector_->AddTable("F:\\LOJA01\\Produto.mdb", "Relato001", SalesTable(3, 40), "TORPAL");
        WriteFile(Path("Vendas.rpt"), kSalesReport);
        ReportPrinter::Hooks hooks;
        hooks.connector = connector_;
        // Every report name resolves inside the temporary folder, so "Vendas.rpt" is the file
        // written just above.
        hooks.hostPath = [this](const std::string& name) { return Path(name); };
        // A fixed date keeps the header's date text the same whatever day the tests run.
        hooks.today = [] { return std::string("09/12/2026"); };
        hooks.printer = [this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            // printed_ is incremented before the name is built, so the first print writes
            // printed1.pdf and printed_ always equals the number of prints made.
            printer->setOutputFileName(
                QString::fromStdString(Path("printed" + std::to_string(++printed_) + ".pdf").string()));
            return printer;
        };
        // The user in the print dialog: picks a PDF file, or cancels.
        hooks.printDialog = [this](QPrinter& printer, QWidget* parent) {
            // The parent and document name are recorded before the cancel check, so a cancelled
            // dialog is still seen by the tests.
            dialogParents_.push_back(parent);
            dialogTitles_.push_back(printer.docName().toStdString());
            // A cancel leaves printed_ and the folder untouched, which is how the tests tell that
            // nothing was printed.
            if (cancelDialog_) return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(
                QString::fromStdString(Path("printed" + std::to_string(++printed_) + ".pdf").string()));
            return true;
        };
        // The control takes the hooks by move; connector_ stays shared, so the fixture keeps its
        // own reference to the tables.
        control_ = std::make_unique<ReportPrinter>(std::move(hooks));
    }

    // Files written by the test, files resolved by the control and the PDFs the printers write all
    // lie under dir_, which is removed when the fixture ends.
    std::filesystem::path Path(const std::string& name) const {
        return std::filesystem::path(dir_.path().toStdString()) / name;
    }

    // Members as the program sets them before a run.
    void SetUpRun() {
        // Destination 0 makes SetAction(1) open a preview; destination 1 prints instead, as
        // PrinterDestinationPrintsEveryPage shows.
        control_->SetPrintAllowed(true);
        control_->SetDestination(0);
        // The setter drops the leading line break, so Password() reads TORPAL and matches the
        // table's password; a trailing break is kept and the open fails.
        control_->SetPassword("\nTORPAL");
        control_->SetDataFile(0, "F:\\LOJA01\\Produto.mdb");
        control_->SetReportFileName("Vendas.rpt");
        // The quoted literal becomes the criterion in the header, printed as "Critério: Vendas de
        // dezembro Where Loja = 1" on every page.
        control_->SetFormula(0, "Criterio= \"Vendas de dezembro Where Loja = 1\"");
    }

    // Declared before control_, so the control is destroyed before the folder holding its files is
    // removed.
    QTemporaryDir dir_;
    std::shared_ptr<MemoryDataConnector> connector_ = std::make_shared<MemoryDataConnector>();
    std::unique_ptr<ReportPrinter> control_;
    // Counts printers made and dialogs accepted, and is also the suffix of the last PDF written.
    int printed_ = 0;
    // Read on each dialog call, so a test can flip it between two clicks.
    bool cancelDialog_ = false;
    std::vector<QWidget*> dialogParents_;
    std::vector<std::string> dialogTitles_;
};

// The good rows cover quotes of the other kind inside the literal, an empty literal, spaces and
// tabs around the name and the '=', and a doubled quote that stands for one quote.
TEST(ReportFormulaTest, ReadsNameAndQuotedLiteral) {
    const struct {
        const char* text;
        const char* name;
        const char* value;
    } rows[] = {
        {"Criterio= \"Vendas Where x = 'a'\"", "Criterio", "Vendas Where x = 'a'"},
        {"Criterio=\"\"", "Criterio", ""},
        {"  Titulo \t=\t \"a \"\"b\"\"\"  ", "Titulo", "a \"b\""},
        {"Criterio= \"a = b\"", "Criterio", "a = b"},
    };
    for (const auto& row : rows) {
        const Formula formula = ParseFormula(row.text, 0);
        EXPECT_EQ(formula.name, row.name) << row.text;
        EXPECT_EQ(formula.text, row.value) << row.text;
    }
    // The bad forms are: no '=', an unquoted value, an unterminated literal, no name, a name with
    // a space, text after the literal, and a stray quote after it. The index passed in (3) appears
    // in the message.
    for (const char* bad : {"Criterio", "Criterio= x", "Criterio= \"open", "= \"x\"", "Crit erio= \"x\"",
                            "Criterio= \"a\" b", "Criterio= \"a\"\""}) {
        ExpectError([&] { ParseFormula(bad, 3); }, err::MalformedFormula, "Formula 3 '");
    }
}

// A getter index past the end reads empty (DataFile(5)), while a negative setter index or
// Formula(100) raises InvalidIndex. Each refused setter leaves its member unchanged: formula 1
// stays empty, destination 0, zoom 100.
TEST_F(ReportPrinterTest, MembersKeepWhatTheProgramSetsAndRefuseBadValues) {
    SetUpRun();
    EXPECT_EQ(control_->Password(), "TORPAL");
    // A CRLF prefix is dropped as well, but line breaks inside the password stay.
    control_->SetPassword("\r\nX\nY");
    EXPECT_EQ(control_->Password(), "X\nY");
    EXPECT_EQ(control_->DataFile(0), "F:\\LOJA01\\Produto.mdb");
    EXPECT_EQ(control_->DataFile(5), "");
    EXPECT_EQ(control_->Formula(0), "Criterio= \"Vendas de dezembro Where Loja = 1\"");
    ExpectError([&] { control_->SetDataFile(-1, "x"); }, err::InvalidIndex, "data file index -1");
    ExpectError([&] { control_->Formula(100); }, err::InvalidIndex, "formula index 100");
    ExpectError([&] { control_->SetDestination(2); }, err::InvalidDestination, "Destination 2");
    ExpectError([&] { control_->Zoom(0); }, err::InvalidZoom, "Zoom 0 %");
    ExpectError([&] { control_->SetAction(0); }, err::InvalidAction, "Action 0");
    ExpectError([&] { control_->SetFormula(1, "Criterio x"); }, err::MalformedFormula, "Formula 1");
    EXPECT_EQ(control_->Formula(1), "");
    EXPECT_EQ(control_->Destination(), 0);
    EXPECT_EQ(control_->ZoomPercent(), 100);
}

// A failed start shows nothing: the error names what to correct.
TEST_F(ReportPrinterTest, FailedStartsRaiseNumberedErrorsAndOpenNoPreview) {
    WriteFile(Path("Quebrado.rpt"), "Source=Relato001\nColumn=A|Produto|20|L|\nCor=azul\n");
    // This file parses, but it names a table the connector does not have.
    WriteFile(Path("SemFonte.rpt"), "Source=Relato999\nColumn=A|Produto|20|L|\n");
    const struct {
        std::function<void(ReportPrinter&)> change;
        long number;
        const char* fragment;
    } rows[] = {
        {[](ReportPrinter& c) { c.SetReportFileName(""); }, err::NoReportFile, "No report file"},
        {[](ReportPrinter& c) { c.SetReportFileName("Falta.rpt"); }, err::ReportFileNotFound,
         "'Falta.rpt' not found"},
        {[](ReportPrinter& c) { c.SetReportFileName("Quebrado.rpt"); }, err::UnknownKey,
         "line 3: unknown key 'Cor'"},
        {[](ReportPrinter& c) { c.SetReportFileName("SemFonte.rpt"); }, err::DataSourceMissing,
         "'Relato999'"},
        {[](ReportPrinter& c) { c.SetDataFile(0, ""); }, err::NoDataFile, "No data file"},
        {[](ReportPrinter& c) { c.SetDataFile(0, "F:\\LOJA02\\Produto.mdb"); }, err::DataFileNotFound,
         "LOJA02"},
        {[](ReportPrinter& c) { c.SetPassword("\nOUTRA"); }, err::CannotOpenDataFile, "password"},
        {[](ReportPrinter& c) { c.SetPassword("TORPAL\n"); }, err::CannotOpenDataFile, "password"},
    };
    // Each row starts from a full SetUpRun, so only the one member the row changes is wrong.
    // Starting the run must raise that row's number and leave no preview.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fragment);
        SetUpRun();
        row.change(*control_);
        ExpectError([&] { control_->SetAction(1); }, row.number, row.fragment);
        EXPECT_EQ(control_->Preview(), nullptr);
    }
}

// Bytes this process has asked read() for, as the kernel counts them.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        std::uint64_t value = 0;
        io >> value;
        if (key == "rchar:") return value;
    }
    ADD_FAILURE() << "/proc/self/io has no rchar";
    return 0;
}

// A report file over the limit is refused on its size: a sparse file costs nothing to make, and the
// kernel's count of bytes read shows that the refusal read none of it.
TEST_F(ReportPrinterTest, AReportFileOverTheLimitIsRefusedBeforeItIsRead) {
    // One size just over the limit and one far over it; resize_file grows the fixture's Vendas.rpt
    // in place, with its report text still at the start.
    const std::uintmax_t sizes[] = {kMaxReportFileBytes + 1, 200ull * 1024 * 1024};
    for (const std::uintmax_t size : sizes) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(Path("Vendas.rpt"), size);
        SetUpRun();
        const std::uint64_t before = BytesRead();
        ExpectError([&] { control_->Render(); }, err::LimitExceeded,
                    "Report file 'Vendas.rpt' holds " + std::to_string(size) +
                        " bytes, more than the 1048576 a report file may hold: check that it is the right file.");
        // The 64 KiB allowance leaves room for other reads by the process while staying far below
        // the more than 1048576 bytes a read of the file would count.
        EXPECT_LT(BytesRead() - before, 64u * 1024);
    }
    // At the limit the file is read: the parse finds its padding, one line too long (a padding of
    // text: NUL bytes would be refused for the file's encoding).
    std::string padded = kSalesReport;
    // The file is now exactly at the limit, so the size check passes; the 'x' padding after the
    // report text forms one line of far more than 4096 bytes, refused with the same error number.
    padded.resize(kMaxReportFileBytes, 'x');
    WriteFile(Path("Vendas.rpt"), padded);
    ExpectError([&] { control_->Render(); }, err::LimitExceeded, "the line is longer than 4096 bytes");
}

// For each setting, Zoom(80) after the run must reach the open preview, and changing the print
// permission shows or hides the button on that live window.
TEST_F(ReportPrinterTest, PreviewOpensModelessWithThePrintButtonAsAllowed) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        SetUpRun();
        control_->SetPrintAllowed(allowed);
        control_->SetAction(1);
        control_->Zoom(80);
        PreviewWindow* preview = control_->Preview();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->isVisible());
        EXPECT_FALSE(preview->isModal());
        EXPECT_EQ(preview->PrintButton().isVisible(), allowed);
        EXPECT_EQ(preview->Zoom(), 80);
        // The A4 width of 595.28 points is scaled to the screen's logical dpi and to 80 %: at 96
        // dpi, qRound(595.28 * 96 / 72 * 0.8) = qRound(634.97) = 635 pixels.
        EXPECT_EQ(preview->PageView().pixmap().width(), qRound(595.28 * preview->logicalDpiX() / 72.0 * 0.8));
        control_->SetPrintAllowed(!allowed);
        EXPECT_EQ(preview->PrintButton().isVisible(), !allowed);
    }
}

TEST_F(ReportPrinterTest, PreviewNavigatesPagesAndPrintsOnlyWhenAllowed) {
    SetUpRun();
    control_->SetPrintAllowed(false);
    control_->PrintReport();
    PreviewWindow* preview = control_->Preview();
    ASSERT_NE(preview, nullptr);
    // The page count is only checked once paging has finished; the table of three stores of 40
    // rows must fill at least three pages.
    ASSERT_TRUE(WaitForPaging(*control_));
    const int pages = preview->PageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(preview->PageLabel().text(), QStringLiteral("Página 1 de %1").arg(pages));
    // Pages are counted from zero, so PageDown from the first page gives 1; End then PageDown
    // stays on the last page, and Home then PageUp stays on page 0.
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->CurrentPage(), 1);
    QTest::keyClick(preview, Qt::Key_End);
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->CurrentPage(), pages - 1);
    EXPECT_EQ(preview->PageLabel().text(), QStringLiteral("Página %1 de %1").arg(pages));
    // Lets the layout settle, so the scroll area has a range before Down and Up are pressed.
    QApplication::processEvents();
    const QScrollBar* bar = preview->Scroller().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QTest::keyClick(preview, Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(preview, Qt::Key_Up);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(preview, Qt::Key_Home);
    QTest::keyClick(preview, Qt::Key_PageUp);
    EXPECT_EQ(preview->CurrentPage(), 0);
    // Both hooks increment printed_, so 0 shows that Ctrl+P ran neither while printing was
    // refused.
    QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed_, 0);
    control_->SetPrintAllowed(true);
    QTest::keyClick(preview, Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed_, 1);
    EXPECT_EQ(PdfPageCount(Path("printed1.pdf")), pages);
    // Escape closes the preview, and the control then reports no preview.
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_EQ(control_->Preview(), nullptr);
}

// Ctrl+P of the catalogue window: destination 1 and start print without a dialog; the preview
// stays as it was.
TEST_F(ReportPrinterTest, PrinterDestinationPrintsEveryPage) {
    // The first SetAction(1), with destination 0, opens the preview; the second, with destination
    // 1, prints every page to printed1.pdf and leaves that preview open.
    SetUpRun();
    control_->SetAction(1);
    ASSERT_TRUE(WaitForPaging(*control_));
    const int pages = control_->Preview()->PageCount();
    control_->SetDestination(1);
    control_->SetAction(1);
    ASSERT_EQ(printed_, 1);
    EXPECT_EQ(PdfPageCount(Path("printed1.pdf")), pages);
    EXPECT_NE(control_->Preview(), nullptr);
}

TEST_F(ReportPrinterTest, ExportedPdfCarriesTheCriterionOnEveryPage) {
    SetUpRun();
    const LaidOutReport report = control_->Render();
    for (const auto& page : report.pages) {
        EXPECT_EQ(TextsOf(page, TextRole::Header),
                  std::vector<std::string>{"Critério: Vendas de dezembro Where Loja = 1"});
    }
    // The exported page count must equal Render's, so the export lays out the same pages.
    control_->ExportPdf(Path("vendas.pdf"));
    EXPECT_EQ(PdfPageCount(Path("vendas.pdf")), static_cast<int>(report.pages.size()));
    // The preview without criterion sets no formula: the reference reads as empty.
    control_->SetFormula(0, "");
    EXPECT_EQ(TextsOf(control_->Render().pages[0], TextRole::Header), std::vector<std::string>{"Critério: "});
}

// The real hooks: a Windows report path resolves through the machine root, case-insensitively,
// and the header's date comes from the clock in force.
TEST(ReportPrinterDefaultsTest, ResolvesWindowsPathsAndDatesFromTheClock) {
    // The machine root provides a folder standing for drive C:. The file is written as
    // "Relatorios/Vendas.RPT" and asked for as "RELATORIOS\vendas.rpt", so only a case-insensitive
    // lookup finds it.
    win::testing::TempMachineRoot root;
    std::filesystem::create_directories(root.DriveC() / "Relatorios");
    WriteFile(root.DriveC() / "Relatorios" / "Vendas.RPT", kSalesReport);
    win::OffsetClock clock;
    clock.Freeze({2026, 3, 7, 10, 0, 0});
    win::InstallClock(&clock);
    // A null shared_ptr with a deleter still runs the deleter on scope exit, even when an
    // assertion returns early, so the test's clock is always uninstalled.
    const std::shared_ptr<void> restoreClock(nullptr, [](void*) { win::InstallClock(nullptr); });
    // Only the connector is replaced; the path and date hooks stay the defaults under test.
    ReportPrinter::Hooks hooks = ReportPrinter::DefaultHooks();
    auto connector = std::make_shared<MemoryDataConnector>();
    connector->AddTable("C:\\Produto.mdb", "Relato001", SalesTable(1, 2));
    hooks.connector = connector;
    ReportPrinter control(std::move(hooks));
    control.SetDataFile(0, "C:\\Produto.mdb");
    control.SetReportFileName("C:\\RELATORIOS\\vendas.rpt");
    const LaidOutReport report = control.Render();
    // The frozen clock's 7 March 2026 prints day first, as 07/03/2026.
    EXPECT_EQ(TextsOf(report.pages[0], TextRole::Date), std::vector<std::string>{"07/03/2026"});
    control.SetReportFileName("C:\\RELATORIOS\\outro.rpt");
    ExpectError([&] { control.Render(); }, err::ReportFileNotFound, "C:\\RELATORIOS\\outro.rpt");
    control.SetReportFileName("Q:\\vendas.rpt");   // no drive Q: on this machine
    ExpectError([&] { control.Render(); }, err::ReportFileNotFound, "'Q:\\vendas.rpt' not found (Device unavailable)");
}


// A PDF's document title as Qt writes it: UTF-16 with its byte-order mark.
bool PdfHasTitle(const std::filesystem::path& file, const QString& title) {
    QFile pdf(QString::fromStdString(file.string()));
    if (!pdf.open(QIODevice::ReadOnly)) return false;
    // The byte-order mark follows the literal's opening parenthesis; each UTF-16 code unit is then
    // appended high byte first, and the whole file is searched for the result.
    QByteArray utf16("/Title (\xFE\xFF");
    for (const QChar c : title) {
        utf16.append(static_cast<char>(c.unicode() >> 8));
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return pdf.readAll().contains(utf16);
}

// The preview's print button: the print dialog over the preview, opened on the report's title;
// a cancelled dialog prints nothing, an accepted one prints every page, titled as the report.
TEST_F(ReportPrinterTest, PrintFromThePreviewAsksThePrintDialogAndACancelPrintsNothing) {
    SetUpRun();
    control_->SetAction(1);
    PreviewWindow* preview = control_->Preview();
    ASSERT_NE(preview, nullptr);
    cancelDialog_ = true;
    // PrintButton() returns a const reference, and click() needs a non-const one.
    const_cast<QPushButton&>(preview->PrintButton()).click();
    EXPECT_EQ(printed_, 0);
    ASSERT_EQ(dialogParents_.size(), 1u);
    EXPECT_EQ(dialogParents_[0], preview) << "the dialog belongs to the preview";
    // The dialog opens on the report's title, taken from the printer's document name.
    EXPECT_EQ(dialogTitles_[0], "Vendas por Loja");
    EXPECT_FALSE(std::filesystem::exists(Path("printed1.pdf")));
    cancelDialog_ = false;
    const_cast<QPushButton&>(preview->PrintButton()).click();
    ASSERT_EQ(printed_, 1);
    EXPECT_EQ(PdfPageCount(Path("printed1.pdf")), preview->PageCount());
    EXPECT_TRUE(PdfHasTitle(Path("printed1.pdf"), QStringLiteral("Vendas por Loja")));
    control_->ExportPdf(Path("vendas.pdf"));
    EXPECT_TRUE(PdfHasTitle(Path("vendas.pdf"), QStringLiteral("Vendas por Loja")));
}

// The real dialog: Qt's, in Portuguese; closing it with its cancel button prints nothing.
TEST_F(ReportPrinterTest, SystemPrintDialogSpeaksPortuguese) {
    SetUpRun();
    control_->SetAction(1);
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, control_->Render());
    QString title;
    QStringList buttons;
    // ShowPrintDialog blocks until the dialog closes, so a zero-time timer runs inside its event
    // loop. The timer reads the title and the visible button texts without the '&' mnemonics,
    // saves a picture into the build folder, and rejects, so ShowPrintDialog returns false.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->windowTitle();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->isVisible()) buttons << button->text().remove(QLatin1Char('&'));
        dialog->grab().save(QStringLiteral(QT_TESTCASE_BUILDDIR "/print_dialog.png"));
        dialog->reject();
    });
    EXPECT_FALSE(ShowPrintDialog(printer, control_->Preview()));
    EXPECT_EQ(title.toStdString(), "Imprimir");
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancelar"))) << buttons.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Imprimir"))) << buttons.join(QLatin1Char(',')).toStdString();
}

// The user's home for one test: HOME and the XDG folders pointed at a folder of the test's own.
class TemporaryHome {
public:
    // qgetenv returns a null array for an unset variable; the destructor uses this to unset such a
    // variable rather than set it to empty.
    explicit TemporaryHome(const std::filesystem::path& home) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) saved_.emplace_back(name, qgetenv(name));
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        // With the XDG variables unset, their default folders fall under the new HOME.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    ~TemporaryHome() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }
    // A copy would restore the saved variables twice.
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

private:
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

// The preview's print button opens the system's dialog; for a PDF file it proposes a file named
// after the report in the user's documents, never a bare folder (which Qt proposes off X11).
TEST_F(ReportPrinterTest, ThePrintDialogProposesAFileNamedAfterTheReport) {
    const std::filesystem::path home = Path("home");
    std::filesystem::create_directories(home / "Documents");
    const TemporaryHome temporaryHome(home);
    // No printer or printDialog hook is set here, so the print button reaches the system's dialog,
    // which the timer below reads and rejects.
    ReportPrinter::Hooks hooks;
    hooks.connector = connector_;
    hooks.hostPath = [this](const std::string& name) { return Path(name); };
    control_ = std::make_unique<ReportPrinter>(std::move(hooks));
    SetUpRun();
    control_->SetAction(1);
    PreviewWindow* preview = control_->Preview();
    ASSERT_NE(preview, nullptr);
    QString proposed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // If the dialog has no line edit named filename, proposed stays empty and the comparison
        // below fails.
        if (const auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) proposed = file->text();
        dialog->reject();
    });
    QTest::mouseClick(const_cast<QPushButton*>(&preview->PrintButton()), Qt::LeftButton);
    EXPECT_EQ(proposed.toStdString(), (home / "Documents" / "Vendas por Loja.pdf").string());
    // A rejected dialog leaves the same preview open.
    EXPECT_EQ(control_->Preview(), preview);

    const struct {
        std::string title;
        bool documents;
        std::filesystem::path file;
    } rows[] = {
        {"Vendas por Loja", true, home / "Documents" / "Vendas por Loja.pdf"},
        {"Vendas 1/2: Loja 01.2000", true, home / "Documents" / "Vendas 1_2_ Loja 01.2000.pdf"},
        {"  ", true, home / "Documents" / "Relatório.pdf"},
        {"..", true, home / "Documents" / "Relatório.pdf"},
        {"Vendas por Loja", false, home / "Vendas por Loja.pdf"},
    };
    // Characters such as '/' and ':' become '_', and a title of only spaces or dots falls back to
    // "Relatório". The rows run in order because the last one removes Documents, and without that
    // folder the file is proposed in the home folder.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        if (!row.documents) std::filesystem::remove(home / "Documents");
        EXPECT_EQ(ProposedPdfFile(row.title), row.file.string());
    }
}

// On a high-resolution screen the page is drawn with the screen's pixels, not enlarged.
TEST_F(ReportPrinterTest, PreviewDrawsThePageAtTheScreensPixelRatio) {
    SetUpRun();
    const LaidOutReport report = control_->Render();
    const QImage normal = PageImage(report, 0, 100, 96, 1);
    const QImage sharp = PageImage(report, 0, 100, 96, 2);
    EXPECT_NEAR(sharp.width(), normal.width() * 2, 1) << "page sizes round to whole pixels";
    EXPECT_NEAR(sharp.height(), normal.height() * 2, 1);
    // The sharp image keeps a ratio of 2, so when drawn it takes the same logical size as the
    // normal one.
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    EXPECT_NEAR(sharp.deviceIndependentSize().width(), normal.width(), 1);
    control_->SetAction(1);
    const PreviewWindow* preview = control_->Preview();
    ASSERT_NE(preview, nullptr);
    // The preview's pixmap takes the window's own pixel ratio, whatever the screen is.
    EXPECT_EQ(preview->PageView().pixmap().devicePixelRatio(), preview->devicePixelRatioF());
}

TEST_F(ReportPrinterTest, PreviewFirstPageLooksAsTheUserExpects) {
    SetUpRun();
    control_->SetAction(1);
    PreviewWindow* preview = control_->Preview();
    ASSERT_NE(preview, nullptr);
    // A fixed size, so the grab has the reference picture's dimensions.
    preview->resize(900, 700);
    // Applies the resize and repaints before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(forms::testing::MatchesReference(preview->grab().toImage(),
                                                 QT_TESTCASE_SOURCEDIR "/tests/screens/preview.png"));
}

}  // namespace
