/*
 * Runs the wizard that edits one logon profile in four steps: the SQL server and HBServer names,
 * the company, the branch, and the profile name. The frames share one place on the form and only
 * one is shown at a time; `m_iCurrentFrame` holds its number and `Step` moves it before
 * `SetCurrentFrame` validates the frame being left and fills the one reached. Moving forward from
 * the server frame builds an HBServer client (`m_oHBClient`), and the company and branch frames
 * read their lists through it. `Finish` writes the edited values into the shared profile object.
 * `Init` must run before the form loads, because `Form_Load` reads the profile set there.
 */
#include "logon/frmLogonWizard.h"

#include "base/AppError.h"
#include "core/AuProperty.h"
#include "listhelpers/ComboBoxHelper.h"
#include "logon/HbLists.h"
#include "logon/frmLogonNew.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

const char* const kObjectName = "frmLogonWizard";
// Wrapping a name in this separator on both sides lets `Finish` find it as a whole record in the
// used-name list, not as part of a longer name.
const QString kSeparator = QStringLiteral("[^]");

const QString kServerInfo = QStringLiteral(
    "Specify the HBServer and SQL Server names here.  In most cases the HBServer and the SQL Server are the same.  "
    "Hover over each field for more information.");
const QString kCompanyInfo = QStringLiteral("Choose the company you want to log into using this profile...");
const QString kBranchInfo = QStringLiteral("Choose the Branch you want to log into using this profile...");
const QString kNameInfo = QStringLiteral(
    "You must give each profile a unique name.  One has been suggested, but you may change it if you like.");

// The stored profile list separates fields with "[~]" and records with "[^]" and
// does not escape them: a value holding either would break the list apart.
bool HoldsListSeparator(const QString& text)
{
    return text.contains(QStringLiteral("[~]")) || text.contains(QStringLiteral("[^]"));
}

// Form geometry is written in twips; this turns such a rectangle into a pixel rectangle.
QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

// The hourglass while the HBServer is asked; the normal pointer again afterwards.
class Hourglass {
public:
    // The destructor puts the normal pointer back even when the call inside the scope throws.
    Hourglass() { SetScreenMousePointer(vbHourglass); }
    ~Hourglass() { SetScreenMousePointer(vbDefault); }
};

// Captions are right-aligned so they end just before the fields, which start at 1440 twips.
QLabel* FieldLabel(const QString& caption, QWidget* parent, const QRect& place)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

frmLogonWizard::frmLogonWizard() : Form(QStringLiteral("frmLogonWizard"))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Edit Logon Profile"));
    CreateControls();
}

frmLogonWizard::~frmLogonWizard() = default;

void frmLogonWizard::CreateControls()
{
    // Every frame has the same size, so any of them fits the single place below the info text that
    // `Form_Load` gives them all.
    setFixedSize(TwipsToPixelsX(6360), TwipsToPixelsY(3600));
    const QRect frameSize = Twips(0, 0, 6120, 1440);

    imgInfo = new QLabel(this);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setGeometry(Twips(120, 180, 480, 480));
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(TwipsToPixelsX(480)));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(Twips(720, 120, 5520, 1080));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto makeFrame = [&](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->resize(frameSize.size());
        f->setAutoFillBackground(true);
        return f;
    };

    // The SQL server comes first: the frame starts in it, and the HBServer box below
    // follows what is typed there.
    fServer = makeFrame("fServer");
    lblSQLServer = FieldLabel(QStringLiteral("&SQL server:"), fServer, Twips(0, 150, 1320, 300));
    txtSQLServer = new QLineEdit(fServer);
    txtSQLServer->setObjectName(QStringLiteral("txtSQLServer"));
    txtSQLServer->setGeometry(Twips(1440, 120, 4440, 360));
    txtSQLServer->setToolTip(QStringLiteral(
        "This needs to refer to your SQL Server.  If you need to specify an alternate sql server port, you can't do it "
        "here.  You must use the cliconfg utility from Microsoft to specify an alternate SQL Server port."));
    // With the buddy set, the label's `&` key moves the focus into the box; the label also repeats
    // the box's tip.
    lblSQLServer->setBuddy(txtSQLServer);
    lblSQLServer->setToolTip(txtSQLServer->toolTip());
    lblHBServer = FieldLabel(QStringLiteral("&HBServer:"), fServer, Twips(0, 690, 1320, 300));
    txtHBServer = new QLineEdit(fServer);
    txtHBServer->setObjectName(QStringLiteral("txtHBServer"));
    txtHBServer->setGeometry(Twips(1440, 660, 4440, 360));
    txtHBServer->setToolTip(
        QStringLiteral("You can specify an alternate port to your HBServer using the server:port syntax."));
    lblHBServer->setBuddy(txtHBServer);
    lblHBServer->setToolTip(txtHBServer->toolTip());

    fCompany = makeFrame("fCompany");
    // This caption has no `&` and no buddy, so no key jumps to the company box.
    lblCompany = FieldLabel(QStringLiteral("Company:"), fCompany, Twips(0, 150, 1320, 300));
    cboCompany = new ComboBox(fCompany);
    cboCompany->setObjectName(QStringLiteral("cboCompany"));
    cboCompany->setGeometry(Twips(1440, 120, 4440, 360));
    cboCompany->setToolTip(QStringLiteral("Choose a company"));
    lblCompany->setToolTip(cboCompany->toolTip());

    fBranch = makeFrame("fBranch");
    lblBranch = FieldLabel(QStringLiteral("&Branch:"), fBranch, Twips(0, 150, 1320, 300));
    cboBranch = new ComboBox(fBranch);
    cboBranch->setObjectName(QStringLiteral("cboBranch"));
    cboBranch->setGeometry(Twips(1440, 120, 4440, 360));
    cboBranch->setToolTip(QStringLiteral("Choose a branch"));
    lblBranch->setBuddy(cboBranch);
    lblBranch->setToolTip(cboBranch->toolTip());
    chkShowOnlyLoggedInBranch = new QCheckBox(QStringLiteral("&Show data from this branch only"), fBranch);
    chkShowOnlyLoggedInBranch->setObjectName(QStringLiteral("chkShowOnlyLoggedInBranch"));
    chkShowOnlyLoggedInBranch->setGeometry(Twips(1440, 660, 4440, 360));

    fName = makeFrame("fName");
    lblProfileName = FieldLabel(QStringLiteral("&Profile name:"), fName, Twips(0, 150, 1320, 300));
    txtProfileName = new QLineEdit(fName);
    txtProfileName->setObjectName(QStringLiteral("txtProfileName"));
    txtProfileName->setGeometry(Twips(1440, 120, 4440, 360));
    txtProfileName->setToolTip(QStringLiteral("Profile names must be unique"));
    lblProfileName->setBuddy(txtProfileName);
    lblProfileName->setToolTip(txtProfileName->toolTip());

    cmdPrev = new QPushButton(QStringLiteral("<< Previous"), this);
    cmdPrev->setObjectName(QStringLiteral("cmdPrev"));
    cmdPrev->setGeometry(Twips(3000, 2940, 1500, 420));
    cmdPrev->setAutoDefault(false);
    cmdNext = new QPushButton(QStringLiteral("Next >>"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setGeometry(Twips(4680, 2940, 1500, 420));
    cmdNext->setDefault(true);

    // The frames, by number; they are placed and hidden when the form loads.
    m_colFrames = {fServer, fCompany, fBranch, fName};
    // The frame numbers 1 to 4 used by `Frame` follow this order.
    for (QFrame* f : m_colFrames)
        f->hide();

    // Top to bottom within each frame, then the buttons.
    setTabOrder(txtSQLServer, txtHBServer);
    setTabOrder(txtHBServer, cboCompany);
    setTabOrder(cboCompany, cboBranch);
    setTabOrder(cboBranch, chkShowOnlyLoggedInBranch);
    setTabOrder(chkShowOnlyLoggedInBranch, txtProfileName);
    setTabOrder(txtProfileName, cmdPrev);
    setTabOrder(cmdPrev, cmdNext);

    // Each handler runs through `RunEventHandler` under the form's name and the handler's name.
    connect(cmdNext, &QPushButton::clicked, this,
            [this] { RunEventHandler(kObjectName, "cmdNext_Click", [this] { cmdNext_Click(); }); });
    connect(cmdPrev, &QPushButton::clicked, this,
            [this] { RunEventHandler(kObjectName, "cmdPrev_Click", [this] { cmdPrev_Click(); }); });
    // `textChanged` also fires when the program calls `setText`, so `LoadValues` runs this handler
    // as well.
    connect(txtSQLServer, &QLineEdit::textChanged, this,
            [this] { RunEventHandler(kObjectName, "txtSQLServer_Change", [this] { txtSQLServer_Change(); }); });
}

QFrame* frmLogonWizard::Frame(int16_t number) const
{
    // Numbers outside 1 to 4 give null, so callers can pass 0 from the first load, or a number
    // stepped past either end, and simply get nothing.
    return number >= 1 && number <= 4 ? m_colFrames[static_cast<size_t>(number - 1)] : nullptr;
}

void frmLogonWizard::Init(const QString& sUser, const QString& sUsedProfileList, const clsLogonProfileRef& oProfile,
                          int16_t iApplicationID)
{
    Traced(kObjectName, "Init", [&] {
        m_sUsedProfileList = sUsedProfileList;
        m_sUser = sUser;
        // A user id equal to `kCoExecutive` skips company and branch in the profile written by
        // `Finish`, and its suggested name is the SQL server alone.
        m_bCoExecutive = sUser == QLatin1String(kCoExecutive);
        m_oProfile = oProfile;
        // The name on entry lets `Finish` accept the profile's own name, which is also on the
        // used-name list.
        m_sEntryProfileName = oProfile ? oProfile->ProfileName : QString();
        m_iApplicationID = iApplicationID;
    });
}

void frmLogonWizard::Form_Load()
{
    m_iFirstFrame = 1;
    m_iLastFrame = 4;
    m_iCurrentFrame = 1;
    // Every frame goes to the same spot under the info text; only the shown one is visible.
    const QPoint place = Twips(120, 1320, 0, 0).topLeft();
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor buttonText = QApplication::palette().color(QPalette::ButtonText);
    for (QFrame* f : m_colFrames) {
        QPalette p = f->palette();
        p.setColor(QPalette::Window, buttonFace);
        p.setColor(QPalette::WindowText, buttonText);
        f->setPalette(p);
        f->hide();
        f->move(place);
    }
    LoadValues();
    // With the current frame at 1, passing 0 gives a forward step whose validation of frame 0
    // always passes, so frame 1 is shown and no frame is hidden.
    SetCurrentFrame(0);
}

bool frmLogonWizard::Form_Unload()
{
    // Dropping these references here means that a later load of the same form starts without a
    // client or profile.
    m_oHBClient.reset();
    m_oProfile.reset();
    return false;
}

void frmLogonWizard::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The window is no dialog, so its default button needs this: a button with
        // the focus answers Enter itself, anywhere else Enter is Next (Finish on the
        // last frame).
        if (!ClickFocusedButton(this))
            cmdNext->click();
        e->accept();
        return;
    case Qt::Key_Escape:
        // Esc leaves the wizard as closing its window does: the record stays as it was.
        if (e->modifiers() == Qt::NoModifier) {
            RunEventHandler(kObjectName, "Form_KeyDown", [this] { Unload(this); });
            return;
        }
        break;
    default:
        break;
    }
    Form::keyPressEvent(e);
}

void frmLogonWizard::LoadValues()
{
    Traced(kObjectName, "LoadValues", [&] {
        if (!m_oProfile)
            return;
        // A stored port is shown as "server:port", for example `HBServer` "hb01" with port 1331
        // shows "hb01:1331", the form that `ValidateServerFrame` splits again. A port of zero or
        // less shows the name alone.
        txtHBServer->setText(m_oProfile->HBServer +
                             (m_oProfile->HBServerPort > 0 ? QStringLiteral(":") + QString::number(m_oProfile->HBServerPort)
                                                           : QString()));
        // The HBServer box is filled first, so the change handler compares the SQL name against
        // the loaded HBServer value.
        txtSQLServer->setText(m_oProfile->SQLServer);
        txtProfileName->setText(m_oProfile->ProfileName);
    });
}

void frmLogonWizard::txtSQLServer_Change()
{
    Traced(kObjectName, "txtSQLServer_Change", [&] {
        const QString sql = txtSQLServer->text();
        if (sql.isEmpty())
            return;
        const QChar last = sql.back();
        // The HBServer box follows the SQL box while it equals the SQL text without its last
        // character. For example, HBServer "SRV" and SQL "SRV" typed on to "SRV1" give HBServer
        // "SRV1". A backslash is never copied, so after "SRV\" the two differ and the HBServer box
        // stops following. Deleting in the SQL box never shortens the HBServer box.
        if (txtHBServer->text() == sql.left(sql.size() - 1) && last != QLatin1Char('\\'))
            txtHBServer->setText(txtHBServer->text() + last);
    });
}

// ---------------------------------------------------------------- navigation

void frmLogonWizard::cmdNext_Click()
{
    Traced(kObjectName, "cmdNext_Click", [&] {
        // On the last frame the button reads Finish; the form is only hidden, so the caller can
        // still read the form after `Finish` has written the profile.
        if (m_iCurrentFrame == m_iLastFrame) {
            if (Finish())
                Hide(this);
            return;
        }
        Step(StepSize());
    });
}

void frmLogonWizard::cmdPrev_Click()
{
    // A step back moves by the same size as a step forward.
    Traced(kObjectName, "cmdPrev_Click", [&] { Step(static_cast<int16_t>(-StepSize())); });
}

void frmLogonWizard::Step(int16_t step)
{
    const int16_t prev = m_iCurrentFrame;
    // The number moves before `SetCurrentFrame` runs, which reads the target from it and gets the
    // frame being left as `prev`.
    m_iCurrentFrame = static_cast<int16_t>(m_iCurrentFrame + step);
    try {
        SetCurrentFrame(prev);
    } catch (...) {
        // The frame being left is still the one shown: its number comes back with it.
        QFrame* left = Frame(prev);
        QFrame* target = Frame(m_iCurrentFrame);
        // The number is put back only if the old frame is still shown and the target frame is not,
        // so the number and the visible frame agree before the error goes on.
        if (left && !left->isHidden() && (!target || target->isHidden())) {
            m_iCurrentFrame = prev;
            DoButtons();
        }
        throw;
    }
}

void frmLogonWizard::SetCurrentFrame(int16_t prev)
{
    Traced(kObjectName, "SetCurrentFrame", [&] {
        QWidget* focus = nullptr;
        // The sign of `d` tells the direction: positive means forward (validate and load),
        // negative means back.
        const int d = m_iCurrentFrame - prev;
        // A failed check steps straight back. That nested step restores `m_iCurrentFrame` to
        // `prev` and shows that frame again before this call goes on.
        if (d > 0 && !ValidateFrame(prev)) {
            cmdPrev_Click();
        } else {
            switch (m_iCurrentFrame) {
            case 1:
                lblInfo->setText(kServerInfo);
                // Going back to the server frame drops the client; validating frame 1 again builds
                // a new one.
                if (d < 0)
                    m_oHBClient.reset();
                focus = txtSQLServer;
                break;
            case 2:
                lblInfo->setText(kCompanyInfo);
                // Companies are loaded only when moving forward, so coming back from the branch
                // frame keeps the list and the choice.
                if (d > 0 && !LoadCompanies())
                    cmdPrev_Click();
                else
                    focus = cboCompany;
                break;
            case 3:
                lblInfo->setText(kBranchInfo);
                if (d > 0) {
                    // For a company without branches the branch frame is skipped. The nested Next
                    // reaches frame 4, because `ValidateFrame(3)` passes when there are no
                    // branches.
                    if (!CompanyHasBranches(cboCompany->Text())) {
                        cmdNext_Click();
                    } else {
                        const bool filters = CompanyFiltersBranchData(cboCompany->Text());
                        chkShowOnlyLoggedInBranch->setVisible(filters);
                        // A stored "this branch only" setting is kept only when this company
                        // filters branch data; otherwise the box is hidden and cleared.
                        chkShowOnlyLoggedInBranch->setChecked(filters && m_oProfile && m_oProfile->ShowOnlyLoggedInBranch);
                        if (!LoadBranches())
                            cmdPrev_Click();
                        else
                            focus = cboBranch;
                    }
                } else {
                    // Frame 4 dropped the client, so coming back rebuilds it; a later forward step
                    // to the branch frame needs it for `LoadBranches`. If it fails, the wizard
                    // returns to frame 4. If the company has no branches, it steps back again to
                    // the company frame.
                    if (!CreateHBClient())
                        cmdNext_Click();
                    else if (!CompanyHasBranches(cboCompany->Text()))
                        cmdPrev_Click();
                    else
                        focus = cboBranch;
                }
                break;
            case 4:
                lblInfo->setText(kNameInfo);
                if (d > 0) {
                    // No server call follows the company and branch frames, so the client is
                    // released here.
                    m_oHBClient.reset();
                    // A profile that has a name keeps it. Otherwise a name is suggested, for
                    // example SQL server "SQL01", company "Acme" and branch "North" give
                    // "SQL01.Acme-North".
                    if (m_oProfile && !m_oProfile->ProfileName.isEmpty())
                        txtProfileName->setText(m_oProfile->ProfileName);
                    else if (m_bCoExecutive)
                        txtProfileName->setText(txtSQLServer->text());
                    else
                        txtProfileName->setText(txtSQLServer->text() + QStringLiteral(".") + cboCompany->Text() +
                                                (CompanyHasBranches(cboCompany->Text())
                                                     ? QStringLiteral("-") + cboBranch->Text()
                                                     : QString()));
                }
                focus = txtProfileName;
                break;
            default:
                break;
            }
        }
        // The old frame is hidden before the current one is shown. When a nested step has returned
        // to `prev`, `prev` is the current frame again, so it ends up shown.
        DoButtons();
        if (prev > 0 && Frame(prev))
            Frame(prev)->hide();
        if (QFrame* current = Frame(m_iCurrentFrame))
            current->show();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    });
}

void frmLogonWizard::DoButtons()
{
    // Previous is both hidden and disabled on the first frame, so neither the mouse nor the
    // keyboard can reach it.
    const bool first = m_iCurrentFrame == m_iFirstFrame;
    cmdPrev->setVisible(!first);
    cmdPrev->setEnabled(!first);
    cmdNext->setText(m_iCurrentFrame == m_iLastFrame ? QStringLiteral("Finish") : QStringLiteral("Next >>"));
}

// ---------------------------------------------------------------- checks

bool frmLogonWizard::ValidateFrame(int16_t frame)
{
    return Traced(kObjectName, "ValidateFrame", [&] {
        switch (frame) {
        // Frame 0 stands for the first load from `Form_Load`, where there is nothing to check.
        case 0: return true;
        case 1: return ValidateServerFrame();
        case 2: return ValidateCompanyFrame();
        // A branch must be chosen only when the company has branches. Frame 4 and any other number
        // fail, but the last frame is never left forward by `Step`.
        case 3: return CompanyHasBranches(cboCompany->Text()) ? ValidateBranchFrame() : true;
        default: return false;
        }
    });
}

bool frmLogonWizard::ValidateServerFrame()
{
    return Traced(kObjectName, "ValidateServerFrame", [&] {
        const QString hb = txtHBServer->text();
        // Both names are required before anything is parsed or a client is built.
        if (txtSQLServer->text().isEmpty() || hb.isEmpty()) {
            MsgBox(QStringLiteral("You must supply values for HBServer and SQLServer"));
            return false;
        }
        if (HoldsListSeparator(hb) || HoldsListSeparator(txtSQLServer->text())) {
            MsgBox(QStringLiteral("The HBServer and SQLServer values may not contain \"[~]\" or \"[^]\"."));
            return false;
        }
        // The text before the first colon is the server; the text after it must be a whole number,
        // for example "hb01:1331" gives "hb01" and port 1331, while "hb01:abc" is refused. Without
        // a colon the default port is used.
        const QStringList parts = hb.split(QLatin1Char(':'));
        int16_t port = kDefaultHBServerPort;
        if (parts.size() > 1) {
            bool ok = false;
            const QString text = parts[1].trimmed();
            const int value = text.toInt(&ok);
            // The range check keeps the value inside `int16_t`, so the cast below cannot wrap.
            if (!ok || value < -32768 || value > 32767) {
                MsgBox(QStringLiteral("Invalid Server or Port specified in HBServer field.  Correct format is: "
                                      "'Server:Port'; for example: 'Server:1331'."));
                return false;
            }
            port = static_cast<int16_t>(value);
        }
        m_sHBServer = parts[0];
        m_iHBServerPort = port;
        // The frame passes only when the HBServer answers, so every later frame has a working
        // client and a set `m_sHBServer`.
        return CreateHBClient();
    });
}

bool frmLogonWizard::ValidateCompanyFrame()
{
    return Traced(kObjectName, "ValidateCompanyFrame", [&] {
        if (cboCompany->Text().isEmpty()) {
            MsgBox(QStringLiteral("You must choose a Company in the drop down before proceeding."));
            return false;
        }
        return true;
    });
}

bool frmLogonWizard::ValidateBranchFrame()
{
    return Traced(kObjectName, "ValidateBranchFrame", [&] {
        if (cboBranch->Text().isEmpty()) {
            MsgBox(QStringLiteral("You must choose a Branch in the drop down before proceeding."));
            return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------- the HBServer

bool frmLogonWizard::CreateHBClient()
{
    return Traced(kObjectName, "CreateHBClient", [&] {
        // Each call builds a fresh client and replaces any earlier one.
        m_oHBClient = std::make_shared<CoHBClient>();
        QString error;
        bool ready;
        {
            // The hourglass covers only the server call, so an error box appears with the normal
            // pointer.
            Hourglass wait;
            ready = m_oHBClient->Init(m_iApplicationID, txtSQLServer->text(), QString(), m_sHBServer, m_iHBServerPort,
                                      error, QString());
        }
        if (!ready)
            MsgBox(error);
        return ready;
    });
}

bool frmLogonWizard::LoadCompanies()
{
    try {
        QString list;
        {
            Hourglass wait;
            list = m_oHBClient->GetCompanyList();
        }
        // An empty reply counts as failure, and the client's last error is shown with it.
        if (list.isEmpty()) {
            MsgBox(QStringLiteral("Error: Unable to retrieve company information.") + QStringLiteral("\r\n") +
                   m_oHBClient->GetLastError());
            return false;
        }
        const hblists::Read<hblists::Company> read = hblists::ReadCompanies(list);
        // Refused entries are reported but the rest are still loaded; only an empty result stops
        // the step.
        if (!read.refused.isEmpty())
            MsgBox(hblists::RefusedMessage(QStringLiteral("companies"), read.refused));
        if (read.entries.empty())
            return false;
        cboCompany->Clear();
        // The companies are kept by name with their flags as the value, which `CompanyHasBranches`
        // and `CompanyFiltersBranchData` read later.
        m_colCompanies = std::make_shared<CoCollection>();
        m_colCompanies->EnableKeyedAccess();
        for (const hblists::Company& entry : read.entries) {
            auto company = std::make_shared<AuProperty>();
            company->LetValue(Variant(entry.flags));
            company->SetName(entry.name);
            m_colCompanies->Add(company, company->Name());
            // Adding selects each new entry, so the last company is selected unless the profile's
            // company below is found in the list.
            frmLogonNew::SetCbxValue(cboCompany, company->Name(), 0, true);
        }
        if (m_oProfile && !m_oProfile->Company.isEmpty())
            frmLogonNew::SetCbxValue(cboCompany, m_oProfile->Company, 0, false);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.description());
        return false;
    }
}

bool frmLogonWizard::LoadBranches()
{
    try {
        QString list;
        {
            Hourglass wait;
            // `GetBranchList` takes the user by reference, and whatever it leaves there becomes
            // `m_sUser`.
            QString user = m_sUser;
            list = m_oHBClient->GetBranchList(cboCompany->Text(), user);
            m_sUser = user;
        }
        if (list.isEmpty()) {
            MsgBox(QStringLiteral("Error: Unable to retrieve branch information.") + QStringLiteral("\r\n") +
                   m_oHBClient->GetLastError());
            return false;
        }
        // A branch the stored profile list could not hold is left out; the others stay usable.
        const hblists::Read<hblists::Branch> read = hblists::ReadBranches(list);
        if (!read.refused.isEmpty())
            MsgBox(hblists::RefusedMessage(QStringLiteral("branches"), read.refused));
        if (read.entries.empty())
            return false;
        cboBranch->Clear();
        for (const hblists::Branch& entry : read.entries)
            frmLogonNew::SetCbxValue(cboBranch, entry.name, entry.id, true);
        if (m_oProfile && !m_oProfile->Branch.isEmpty())
            frmLogonNew::SetCbxValue(cboBranch, m_oProfile->Branch, m_oProfile->BranchID, false);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.description());
        return false;
    }
}

bool frmLogonWizard::CompanyHasBranches(const QString& name)
{
    return Traced(kObjectName, "CompanyHasBranches", [&] {
        if (!m_colCompanies)
            RaiseError(vberr::InvalidProcedureCall);
        const auto company = std::dynamic_pointer_cast<AuProperty>(m_colCompanies->ItemByKey(name));
        // The first character of the flags tells whether the company has branches, for example
        // "10" means it does.
        return company->Value().toString().left(1) == QLatin1String("1");
    });
}

bool frmLogonWizard::CompanyFiltersBranchData(const QString& name)
{
    return Traced(kObjectName, "CompanyFiltersBranchData", [&] {
        if (!m_colCompanies)
            RaiseError(vberr::InvalidProcedureCall);
        const auto company = std::dynamic_pointer_cast<AuProperty>(m_colCompanies->ItemByKey(name));
        // The last character of the same flags tells whether the company filters branch data, so
        // "10" has branches but does not filter.
        return company->Value().toString().right(1) == QLatin1String("1");
    });
}

// ---------------------------------------------------------------- the end

bool frmLogonWizard::Finish()
{
    return Traced(kObjectName, "Finish", [&] {
        const QString name = txtProfileName->text();
        if (HoldsListSeparator(name)) {
            MsgBox(QStringLiteral("The profile name may not contain \"[~]\" or \"[^]\".  Choose another name."));
            return false;
        }
        // A profile without a name could not be chosen in the logon window, nor be
        // told apart from another such profile in the collection.
        if (name.trimmed().isEmpty()) {
            MsgBox(QStringLiteral("You must give the profile a name."));
            return false;
        }
        // The profile collection's keys ignore letter case, so the used names do too;
        // the profile's own name, in any case, stays its own.
        if (name.compare(m_sEntryProfileName, Qt::CaseInsensitive) != 0 &&
            m_sUsedProfileList.contains(kSeparator + name + kSeparator, Qt::CaseInsensitive)) {
            MsgBox(QStringLiteral("The profile name specified is already in use.  Choose another name."));
            return false;
        }
        if (!m_oProfile)
            RaiseError(vberr::ObjectNotSet);
        // These values come from `ValidateServerFrame`, which ran when the server frame was left,
        // so they match the boxes that were checked.
        m_oProfile->HBServer = m_sHBServer;
        m_oProfile->HBServerPort = m_iHBServerPort;
        m_oProfile->SQLServer = txtSQLServer->text();
        m_oProfile->ProfileName = name;
        // For the `kCoExecutive` user the stored company and branch are left untouched.
        if (!m_bCoExecutive) {
            m_oProfile->Company = cboCompany->Text();
            if (CompanyHasBranches(cboCompany->Text())) {
                m_oProfile->BranchID = cboBranch->ItemData(cboBranch->ListIndex());
                m_oProfile->Branch = cboBranch->Text();
                m_oProfile->ShowOnlyLoggedInBranch = chkShowOnlyLoggedInBranch->isChecked();
            } else {
                // A company without branches gets no branch name, branch id 1 and no branch
                // filtering.
                m_oProfile->Branch.clear();
                m_oProfile->BranchID = 1;
                m_oProfile->ShowOnlyLoggedInBranch = false;
            }
        }
        return true;
    });
}
