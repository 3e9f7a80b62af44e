#pragma once

#include "board/DealPreparation.h"
#include "platform/WorkerThread.h"

#include <QFileInfo>
#include <QImage>
#include <QString>

#include <array>

namespace brindlex {

class BoardPicture;
class ThreadRequests;

// What the loading worker needs of the main window besides its requests.
class LoadingHost
{
public:
    virtual ~LoadingHost() = default;
    // Any thread: a flip runs (InvEnCours); ask it to stop at once (ArAnimInv
    // and ArretInv raised).
    virtual bool InvEnCours() const = 0;
    virtual void stopFlip() = 0;
    // Main thread, once the card-game folder was found: the game in progress
    // ends without ranking (FinPartie(False)); InitDistrib, MouseIn and Start
    // False; TpsChrono 0; every cell emptied (no name, empty, face up).
    virtual void resetBoardForLoad() = 0;
};

// What a load starts from, taken on the main thread when it starts.
struct LoadInputs
{
    QFileInfo DossJeuCourant;
    QString PathJeuCourant;
    qint16 NbCartes = 16;
    bool DistribRecto = false;
    QString NomFichScores; // current name: the previous one once the load ends
    int DefTailleTextCartes = 12;
    CardPictures pictures; // CarteCadre, CarteMasque, CarteSon, CarteBlanche
    QImage CarteDos;       // the built-in card back
    QImage BdxFondDef;     // the built-in background
};

// Inputs that hold the shipped pictures a load draws with; the caller names
// the card game and the play settings.
LoadInputs shippedLoadInputs();

// What a load leaves for the main window. Cells are indexed row * 8 + column.
struct LoadedBoard
{
    bool boardReset = false; // the folder was found and the board was reset
    std::array<QString, 32> NomCarte;  // empty: no card in the cell
    std::array<bool, 32> CaseVide{};
    std::array<bool, 32> Recto{};
    std::array<bool, 32> CarteSonore{};
    std::array<QImage, 32> CarteRecto; // faces of dealt cells, card mask in alpha
    std::array<std::optional<platform::SoundData>, 32> sound; // dealt sound cards as read; none: give Silence
    std::array<QImage, 32> Vignette;   // deal indexes 0 to NbCartes - 1
    DealKinds kinds;                   // AvecImage, AvecTexte, AvecSon, DansOrdre
    qint16 TaillTextPaire = -1;
    QImage CarteVerso;
    bool VoirRectoCartes = false;
    QString NomFichScores; // empty after a failed load
};

// The loading worker (ThreadChgPlateau): reads and validates the card-game
// folder, prepares one deal and draws the board and the progress bar into the
// BoardPicture; everything else goes through its requests, and it always ends
// with request 14, whatever happens inside it.
class LoadingWorker
{
public:
    LoadingWorker(ThreadRequests& requests, BoardPicture& board, LoadingHost& host);
    ~LoadingWorker();
    LoadingWorker(const LoadingWorker&) = delete;
    LoadingWorker& operator=(const LoadingWorker&) = delete;

    platform::WorkerThread& ThreadChgPlateau() { return m_thread; }

    // Main thread: runs a load. Returns false when a load still runs.
    bool start(LoadInputs inputs);

    // Main thread, only while the worker is suspended on a request or has ended.
    const LoadedBoard& result() const { return m_result; }

private:
    struct Stopped
    {
    };

    void ThreadChgPlateau_Run(platform::WorkerThread& self);
    bool stages();
    bool prepareDeal(const CardListing& listing, const std::vector<CardFile>& pairList);
    void failureEnd();

    void request(qint16 code, qint16 pn1 = -1, qint16 pn2 = -1, qint16 pn3 = -1, const QString& pt1 = {},
                 const QString& pt2 = {}, const QString& pt3 = {});
    qint16 dialog(const QString& message, const QString& cancelCaption);
    void showProgress(int percent, const QString& caption);
    void sleep(qint64 ms);
    void sampleShift();

    ThreadRequests& m_requests;
    BoardPicture& m_board;
    LoadingHost& m_host;

    // One run's values.
    LoadInputs m_inputs;
    LoadedBoard m_result;
    RandomDraw m_random;
    QString m_gameName;
    QImage m_bar;
    QImage m_barSpare; // the bar not on the board, drawn into next
    qint16 m_luminance = 0;
    bool m_shift = false;
    platform::WorkerThread* m_self = nullptr;

    platform::WorkerThread m_thread; // last: joined before the rest goes
};

} // namespace brindlex
