#pragma once

#include "window/CardGameReading.h"
#include "window/Controls.h"

#include "SaveFile.h"
#include "Fncts/Remove.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QRect>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QSlider;
class QTextEdit;
class QTimer;

namespace common {
class UpdateSocket;
}
namespace platform {
class WorkerThread;
}

namespace bdxcreator {

class LabBlockUI;
struct DropDecision;
struct SaveState;
class WinMainHost;

// The editor's main window: the current card game, the rows of its pairs
// list, the two cards of the row on show, and the 55 controls. Its opening
// event is the editor's own start-up; its close event is the one road out of
// the program. One instance, reached by winMain().
class WinMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit WinMain(QWidget* parent = nullptr);
    ~WinMain() override;

    // Properties. A colour is a QColor (Qt's alpha: 255 opaque); a folder
    // item a QFileInfo (empty: none); a picture a QImage (null: none).
    QStringList TextExt;
    QString NomJeuCour;
    QImage ImgCarte1;
    QImage ImgCarte2;
    qint16 DefTailleTextCartes = 0;
    qint16 EdTailleTextCart1 = 0;
    bool DrapSauverCart1 = false;
    QString TexteC2;
    QColor CoulFondCanv { 0, 0, 0 };
    bool DrapSauverCart2 = false;
    QString TypCart1;
    QString TypCart2;
    qint16 EdTailleTextCart2 = 0;
    QStringList TextTyp;
    bool DrapCentrText2 = false;
    QColor CoulTextCart1 { 0, 0, 0 };
    QColor CoulTextCart2 { 0, 0, 0 };
    bool DrapPrLgTitr2 = false;
    // The stored text of the preferences' "Couleur Fond", as the
    // preferences reader found it (empty: no such key); read once by the
    // opening.
    QString CouleurFondLue;

    // Control accessors.
    Canvas* CanvC1() const { return m_CanvC1; }
    TextField* TxtFieldNomC() const { return m_TxtFieldNomC; }
    PopupMenu* PopMenuTypFichC1() const { return m_PopMenuTypFichC1; }
    QLabel* LabJeu() const { return m_LabJeu; }
    Canvas* CanvC2() const { return m_CanvC2; }
    PopupMenu* PopupJeux() const { return m_PopupJeux; }
    PopupMenu* PopupCartes() const { return m_PopupCartes; }
    common::UpdateSocket* SocketVerMaJ() const { return m_SocketVerMaJ; }
    QTimer* TimerVerMaJ() const { return m_TimerVerMaJ; }
    QPushButton* PushButtOuvFich() const { return m_PushButtOuvFich; }
    QPushButton* PushButtSauvFich() const { return m_PushButtSauvFich; }
    PopupMenu* PopMenuTypFichC2() const { return m_PopMenuTypFichC2; }
    BevelButton* BevButtEditTxt() const { return m_BevButtEditTxt; }
    QLabel* LabTaillTxtCarte() const { return m_LabTaillTxtCarte; }
    BevelButton* BevButtCentrTxt() const { return m_BevButtCentrTxt; }
    TextField* EdFieldTaillTxtC1() const { return m_EdFieldTaillTxtC1; }
    QSlider* SliderWc1() const { return m_SliderWc1; }
    QSlider* SliderHc1() const { return m_SliderHc1; }
    QCheckBox* ChBoxImgC1Prop() const { return m_ChBoxImgC1Prop; }
    QPushButton* PushButtCentrImgC1() const { return m_PushButtCentrImgC1; }
    UpDownArrows* UpDownArrTaillTxtC() const { return m_UpDownArrTaillTxtC; }
    QPushButton* PushButtAdjWImgC1() const { return m_PushButtAdjWImgC1; }
    QPushButton* PushButtAdjHImgC1() const { return m_PushButtAdjHImgC1; }
    TextField* TxtFieldSlidWc1() const { return m_TxtFieldSlidWc1; }
    TextField* TxtFieldSlidHc1() const { return m_TxtFieldSlidHc1; }
    QPushButton* PushButtSelColFdImg() const { return m_PushButtSelColFdImg; }
    QPushButton* PushButtInvCart() const { return m_PushButtInvCart; }
    QPushButton* PushButtEffCarte() const { return m_PushButtEffCarte; }
    QTextEdit* TxtAreaC1() const { return m_TxtAreaC1; }
    UpDownArrows* UpDownArrWc1() const { return m_UpDownArrWc1; }
    UpDownArrows* UpDownArrHc1() const { return m_UpDownArrHc1; }
    QPushButton* PushButtSymAxeV() const { return m_PushButtSymAxeV; }
    QPushButton* PushButtSymAxeH() const { return m_PushButtSymAxeH; }
    QPushButton* PushButtJouerSon() const { return m_PushButtJouerSon; }
    QGroupBox* GroupBoxOrdo() const { return m_GroupBoxOrdo; }
    // Member index of the pair-order radio buttons; nullptr without one.
    QRadioButton* RdButtOrdo(qint64 index) const;
    QPushButton* PushButtSelColText() const { return m_PushButtSelColText; }
    QCheckBox* ChBoxCoulText() const { return m_ChBoxCoulText; }
    QLabel* LabColFdImg() const { return m_LabColFdImg; }
    QPushButton* PushButtRotD() const { return m_PushButtRotD; }
    QPushButton* PushButtRotG() const { return m_PushButtRotG; }
    QPushButton* PushButtRotC() const { return m_PushButtRotC; }
    QProgressBar* ProgBarCalcul() const { return m_ProgBarCalcul; }
    QLabel* LabCarte1() const { return m_LabCarte1; }
    QLabel* LabCarte2() const { return m_LabCarte2; }
    Canvas* CanvSelColText() const { return m_CanvSelColText; }
    Canvas* CanvSelColFdImg() const { return m_CanvSelColFdImg; }
    Canvas* CanvFocus() const { return m_CanvFocus; }
    QLabel* LabNbCartes() const { return m_LabNbCartes; }
    QTimer* TimerAct() const { return m_TimerAct; }
    QLabel* LabScore() const { return m_LabScore; }
    QTimer* TimerQuit() const { return m_TimerQuit; }
    platform::WorkerThread* ThreadPivotImg() const { return m_ThreadPivotImg; }
    QCheckBox* ChBoxPrLgTitr() const { return m_ChBoxPrLgTitr; }
    // Member index of the overlay label; nullptr without one.
    QLabel* LabBlockUI(qint64 index) const;

    // The window's content, 940 x 758 (722 on a small screen), under the menu bar.
    QWidget* contenu() const { return centralWidget(); }
    // The control of that name (a member of an array: with its index), or
    // nullptr.
    QWidget* controleNomme(const QString& name, int index = -1) const;
    // The handlers that the controls' events have run, in order (the tests'
    // view of the bindings).
    const QStringList& gestionnairesAppeles() const { return m_gestionnairesAppeles; }

    // Control event handlers.
    void CanvC1_Paint(QPainter& painter, const QRect& area);
    bool CanvC1_DropObject(const QStringList& files);
    bool CanvC1_MouseDown(int x, int y);
    void CanvC1_MouseDrag(int x, int y);
    void CanvC1_MouseUp(int x, int y);
    void CanvC1_MouseExit();
    void CanvC1_MouseEnter();
    bool CanvC1_KeyDown(const QString& key);
    void TxtFieldNomC_TextChange();
    void PopMenuTypFichC1_Change();
    void CanvC2_Paint(QPainter& painter, const QRect& area);
    bool CanvC2_MouseDown(int x, int y);
    void CanvC2_MouseUp(int x, int y);
    void PopupJeux_Change();
    void PopupCartes_Change();
    void SocketVerMaJ_Error(int code);
    void SocketVerMaJ_PageReceived(const QString& address, int status, const QByteArray& content);
    void TimerVerMaJ_Action();
    void PushButtOuvFich_Action();
    void PushButtSauvFich_Action();
    void PopMenuTypFichC2_Change();
    void BevButtEditTxt_Action();
    void BevButtCentrTxt_Action();
    void EdFieldTaillTxtC1_LostFocus();
    bool EdFieldTaillTxtC1_KeyDown(const QString& key);
    void SliderWc1_ValueChanged();
    void SliderHc1_ValueChanged();
    void SliderHc1_Open();
    void ChBoxImgC1Prop_Action();
    void PushButtCentrImgC1_Action();
    void UpDownArrTaillTxtC_Up();
    void UpDownArrTaillTxtC_Down();
    void PushButtAdjWImgC1_Action();
    void PushButtAdjHImgC1_Action();
    void PushButtSelColFdImg_Action();
    void PushButtInvCart_Action();
    void PushButtEffCarte_Action();
    void TxtAreaC1_TextChange();
    void UpDownArrWc1_Up();
    void UpDownArrWc1_Down();
    void UpDownArrHc1_Up();
    void UpDownArrHc1_Down();
    void PushButtSymAxeV_Action();
    void PushButtSymAxeH_Action();
    void PushButtJouerSon_Action();
    void RdButtOrdo_Action(QRadioButton* member);
    void PushButtSelColText_Action();
    void ChBoxCoulText_Action();
    void PushButtRotD_Action();
    void PushButtRotG_Action();
    void PushButtRotC_Action();
    void CanvSelColText_Paint(QPainter& painter, const QRect& area);
    void CanvSelColFdImg_Paint(QPainter& painter, const QRect& area);
    bool CanvFocus_KeyDown(const QString& key);
    void TimerAct_Action();
    void TimerQuit_Action();
    void ThreadPivotImg_Run();
    void ChBoxPrLgTitr_Action();

    // Window events.
    void Event_Open();
    // True refuses the close; appQuitting: the application is quitting.
    bool Event_CancelClose(bool appQuitting);
    // True: the key is used.
    bool Event_KeyDown(const QString& key);
    bool Event_MouseDown(int x, int y);
    void Event_MouseUp(int x, int y);

    // Public methods.
    void FairePopJeux(bool rootUsable);
    void ActOuvrF(const QFileInfo& file = QFileInfo());
    void ActSauvF();
    qint16 PositionCr(const QString& text, qint16 length) const;
    QImage FaireCtext(qint16& size, bool& centred, bool& titleLine, QColor& colour, QString& titleText,
                      QString& bodyText, const QString& cardText) const;
    bool VrifCartesSauvees();
    // Deletes the current card game after a question; the games popup's
    // delete row and the File menu's call it (WinMain_Saving.cpp). True when
    // the removal was refused after the user's yes: the caller reads the
    // card game again (the games popup does as it selects its row again).
    bool SupprimJeuCcour();
    // Reads the current card game again into the window, as the games popup
    // does when its row is selected again.
    void relireJeuCour();
    // The content of a text-card file for the selected row: the header line
    // of the settings on a pair row, the text alone on the first three.
    QString FaireFtext(const QString& text, qint16 size, bool centred, bool titleLine, const QColor& colour) const;
    // Card 1's picture: rebuilt from its source at the sliders' scales (a fit
    // first sets the width or the height scale to fill the canvas), and its
    // centre moved to the canvas's centre along the chosen axes.
    void FaireImgEch(bool DrapAdjW, bool DrapAdjH);
    void CentrImg(bool horizontally, bool vertically);

    // Sends the GET of the version text (the daily check and the menu's).
    void EnvoyerVerMaJ();
    QUrl adresseVerMaJ() const { return m_adresseVerMaJ; }
    void setAdresseVerMaJ(const QUrl& address) { m_adresseVerMaJ = address; }

    // Seams of the tests: each hook, when set, takes the place of one call
    // the window makes.
    struct Hooks
    {
        std::function<void(bool rootUsable)> FairePopJeux;
        std::function<void(bool rootUsable, bool alerts, const QString& row)> FairePopCartes;
        std::function<void()> ReDimCanv;
        std::function<void()> PopupCartes_Change;
        std::function<bool()> VrifCartesSauvees;
        std::function<bool()> PrefsCharger;       // App.PrefsCharger
        std::function<void()> PrefsSauver;        // App.PrefsSauver
        std::function<void()> EnableMenuBoutons;  // App.EnableMenuBoutons
        std::function<void()> WinPrefs;           // the preferences dialog, modal
        std::function<void(int code)> quitter;    // the application's exit
        common::SwapOps saveOps;                  // the file operations of a save (empty: the real ones)
        Fncts::DeleteEntry deleteEntry;           // the deletion of one entry of a card game deleted (empty: the real one)
        common::MountProbe mountPoint;            // the look for a mount point in a card game deleted (empty: the real one)
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Card pair and card commands (WinMain_Pair.cpp, WinMain_Commands.cpp).
    // Exchanges every piece of state of card 1 and card 2.
    void InverserCartes();
    // True for a pair name that the name field refuses: a "\" or "/", a
    // control character, or a leading "." (which no reader lists). An empty
    // text passes, as while a new name is typed.
    static bool nomPaireRefuse(const QString& name);

    // The folders the opening uses: the preferences folder, made by the
    // rule as App::prefsFolder makes it (empty: the application's), the
    // program's folder and the documents folder (empty: the platform's).
    void setDossiersDemarrage(const QString& dossierPref, const QString& programme, const QString& documents)
    {
        m_dossierPref = dossierPref;
        m_dossierProgramme = programme;
        m_dossierDocuments = documents;
    }
    // The program's folder, the documents folder.
    QString dossierProgramme() const;
    QString dossierDocuments() const;

    // Text cards (WinMain_TextCards.cpp).
    // Styles TxtAreaC1 for card 1's size, colour and title line.
    void MisEnFormTxtAreaC1();
    // Apply CoulTextCart1, the size field and the title to card 1.
    void ModifCoulTxtCart();
    void ModifTaillTxtCart();
    // Draws card 1 again from TxtAreaC1 and the four settings.
    void PrepCtext();
    // The size (6 to 144) at which text (CR line ends) fits a card.
    qint16 TaillAutoText(const QString& text, bool DrapRemplHaut, bool DrapPrLgTitr, bool DrapMotLong) const;
    // TxtAreaC1's text as typed, no-break spaces kept, every line end a CR.
    QString texteTxtAreaC1() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TestAccess;
    // Card saving and the games popup's commands (WinMain_Saving.cpp).
    friend class WinMainGamesPopupHost;
    SaveState etatSauvegarde() const;
    void finEditionTexte();

    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void ordreTabulation();
    void installerLabBlockUI();
    // The focus after a command of the window, and the arrows on its buttons
    // (WinMain_Handlers.cpp).
    void lierFinsDeCommandes();
    void finCommande();
    // The cards that the unsaved-cards question dropped stay on screen until
    // a row is shown again: true from the answer to the next showing.
    bool m_cartesOubliees = false;
    bool flecheSurBouton(const QObject* watched, const QKeyEvent* event);
    void noter(const char* handler);

    // Private methods of the window, and its calls into the application
    // object.
    void FairePopCartes(bool rootUsable, bool alerts, const QString& rowToSelect);
    void CreerCopyR(const QFileInfo& item, const QString& extension);
    QString CreerCarte(bool card1, const QFileInfo& item, const QString& extension);
    void FairePopTypeFichC(bool card1, const QString& extension);
    void ActBevButEdTxt(bool on, bool flag);
    // The games root when the preferences name one, else the empty text.
    QString racineJeux() const;
    void ReDimCanv();
    void RedimFenetr();
    void appEnableMenuBoutons();
    bool appPrefsCharger();
    void appPrefsSauver();
    void montrerWinPrefs();
    void montrerWinInfos();
    bool dossierPreferences();
    void echecDossierPreferences();
    bool dossierJeux();
    void verificationQuotidienne();

    // Loading a file into a card (WinMain_Loading.cpp).
    DropDecision jugerDepot(const QStringList& files) const;
    void DeposerFichiers(const DropDecision& decision);

    // Private properties.
    QStringList ImgExt;
    QStringList SonExt;
    QStringList ImgTyp;
    QList<QString> PopC1ext;
    QList<QString> PopC2ext;
    QList<bool> PopOrdo;
    // The card game that FairePopCartes last read, and its entry as found
    // then: "Supprimer" removes only that one.
    QString m_nomJeuLu;
    std::optional<EntryIdentity> m_jeuLu;
    qint16 Canv1X = 0;
    qint16 Canv1Y = 0;
    qint16 MemX = 0;
    qint16 MemY = 0;
    QImage ImgOrg1;
    qint16 Canv2X = 0;
    qint16 Canv2Y = 0;
    int SliderWc2 = 0;
    int SliderHc2 = 0;
    QImage ImgOrg2;
    QFileInfo C1_Elt;
    QFileInfo C2_Elt;
    // The file of each card that could not be read or decoded when it was
    // loaded (the card shows empty); empty once it was read, or for none.
    // It follows its card through a swap.
    QString m_fichNonLu1;
    QString m_fichNonLu2;
    // The card game's file that each card showed when its row was loaded
    // (none when the row gave it none), and whether the user has cleared the
    // card since. Both follow their card through a swap and are forgotten
    // only when a row is loaded again: a save offers that file for deletion,
    // never a file opened into the card, and a cleared card stays modified.
    QFileInfo m_fichAncien1;
    QFileInfo m_fichAncien2;
    bool m_carteEffacee1 = false;
    bool m_carteEffacee2 = false;
    QStringList SonTyp;
    qint16 MemPopJInd = 0;
    qint16 MemPopCInd = 0; // the row of the cards popup on show
    bool DrapAlrtTaillImg = false;

    // Card canvases and picture turning (WinMain_Canvas.cpp,
    // WinMain_Rotation.cpp).
    bool deplacerImgCarte1(int dx, int dy);
    bool imgCarte1Deplacable() const;
    void miroirImg(bool topBottom);
    void PivotImgA(qint8 CetRotat);
    void PivotImgB();
    void finPivotImgRecue(const QImage& result);
    // A turn under way is cancelled and its worker joined, within a bound.
    void arreterPivotImg();
    // The turn routine the worker runs: Fncts::PivotImg unless a test
    // gives another. The source and kind are set before the worker starts;
    // the result waits here for the end of the turn.
    std::function<QImage(const QImage&, int, bool)> m_pivotRoutine;
    QImage m_pivotSource;
    int m_pivotKind = 0;
    QImage m_pivotResult;

    // The layout by row (WinMain_Layout.cpp): the row laid out last and the
    // pair layout's geometry, taken once by the opening's call.
    struct LayoutMemory
    {
        qint16 row = 1;
        QRect canvas;
        QRect textArea;
        qint16 toolRowOffset = 0;
    };
    LayoutMemory m_layout;
    void disposerSelonLigne();
    // The text area's font (a pixel size of the text cards' font; 0: its
    // default font) and text colour (black when the colour is off).
    void styleTxtAreaC1(qint16 size, const QColor& colour);
    void pasEchelle(QSlider* slider, bool up);

    // Card pair and card commands (WinMain_Pair.cpp, WinMain_Commands.cpp).
    // Each card that holds something counts as modified, an empty one not.
    void marquerSelonContenu();
    // When text editing of card 1 is on, releases its button and ends it.
    void quitterEditionTexte(bool keepFocus);
    // The last pair name that the name field accepted.
    QString m_nomPaireAccepte;

    // Controls, made by the two builders and owned by the window.
    Canvas* m_CanvC1 = nullptr;
    TextField* m_TxtFieldNomC = nullptr;
    PopupMenu* m_PopMenuTypFichC1 = nullptr;
    QLabel* m_LabJeu = nullptr;
    Canvas* m_CanvC2 = nullptr;
    PopupMenu* m_PopupJeux = nullptr;
    PopupMenu* m_PopupCartes = nullptr;
    common::UpdateSocket* m_SocketVerMaJ = nullptr;
    QTimer* m_TimerVerMaJ = nullptr;
    QPushButton* m_PushButtOuvFich = nullptr;
    QPushButton* m_PushButtSauvFich = nullptr;
    PopupMenu* m_PopMenuTypFichC2 = nullptr;
    BevelButton* m_BevButtEditTxt = nullptr;
    QLabel* m_LabTaillTxtCarte = nullptr;
    BevelButton* m_BevButtCentrTxt = nullptr;
    TextField* m_EdFieldTaillTxtC1 = nullptr;
    QSlider* m_SliderWc1 = nullptr;
    QSlider* m_SliderHc1 = nullptr;
    QCheckBox* m_ChBoxImgC1Prop = nullptr;
    QPushButton* m_PushButtCentrImgC1 = nullptr;
    UpDownArrows* m_UpDownArrTaillTxtC = nullptr;
    QPushButton* m_PushButtAdjWImgC1 = nullptr;
    QPushButton* m_PushButtAdjHImgC1 = nullptr;
    TextField* m_TxtFieldSlidWc1 = nullptr;
    TextField* m_TxtFieldSlidHc1 = nullptr;
    QPushButton* m_PushButtSelColFdImg = nullptr;
    QPushButton* m_PushButtInvCart = nullptr;
    QPushButton* m_PushButtEffCarte = nullptr;
    QTextEdit* m_TxtAreaC1 = nullptr;
    UpDownArrows* m_UpDownArrWc1 = nullptr;
    UpDownArrows* m_UpDownArrHc1 = nullptr;
    QPushButton* m_PushButtSymAxeV = nullptr;
    QPushButton* m_PushButtSymAxeH = nullptr;
    QPushButton* m_PushButtJouerSon = nullptr;
    QGroupBox* m_GroupBoxOrdo = nullptr;
    QList<bdxcreator::RdButtOrdo*> m_RdButtOrdo;
    QPushButton* m_PushButtSelColText = nullptr;
    QCheckBox* m_ChBoxCoulText = nullptr;
    QLabel* m_LabColFdImg = nullptr;
    QPushButton* m_PushButtRotD = nullptr;
    QPushButton* m_PushButtRotG = nullptr;
    QPushButton* m_PushButtRotC = nullptr;
    QProgressBar* m_ProgBarCalcul = nullptr;
    QLabel* m_LabCarte1 = nullptr;
    QLabel* m_LabCarte2 = nullptr;
    Canvas* m_CanvSelColText = nullptr;
    Canvas* m_CanvSelColFdImg = nullptr;
    Canvas* m_CanvFocus = nullptr;
    QLabel* m_LabNbCartes = nullptr;
    QTimer* m_TimerAct = nullptr;
    QLabel* m_LabScore = nullptr;
    QTimer* m_TimerQuit = nullptr;
    platform::WorkerThread* m_ThreadPivotImg = nullptr;
    QCheckBox* m_ChBoxPrLgTitr = nullptr;

    // Text cards (WinMain_TextCards.cpp).
    // The 1-based position of TxtAreaC1's first line break when the program
    // last set its text (0: none); its first typed line break styles the title.
    int m_posPremCr = 0;
    void flecheTaillTxtC(bool up);
    void marquerCarte1Modifiee();

    Hooks m_hooks;
    QStringList m_gestionnairesAppeles;
    std::unique_ptr<WinMainHost> m_host; // the window's side of the application object
    QUrl m_adresseVerMaJ;
    bool m_opened = false;
    QString m_dossierPref;
    QString m_dossierProgramme;
    QString m_dossierDocuments;
};

// The single main window, created and opened on first use; the application
// object keeps it until the program ends.
WinMain* winMain();
// The main window when it exists, without creating it.
WinMain* winMainIfExists();

} // namespace bdxcreator
