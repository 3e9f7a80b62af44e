/*
 * Loads a card game on a worker thread: it checks the folder, composes the card back and
 * background, validates and pairs 32 files, and prepares the faces, sounds and thumbnails of one
 * deal. stages() runs these steps in order and returns false when the load fails, while a refused
 * request or an interrupted sleep throws Stopped, which unwinds out of the run. Results gather in
 * m_result, and numbered requests keep the main thread informed; the closing one, 14, reports
 * success or failure.
 */
#include "board/LoadingWorker.h"

#include "board/BoardPicture.h"
#include "board/CardGameFolder.h"
#include "board/ProgressBarPicture.h"
#include "board/ThreadRequests.h"

#include "Cleaning.h"
#include "Fncts/Paths.h"
#include "Fncts/Small.h"
#include "GameRef.h"
#include "Localisation.h"
#include "MessageTexts.h"
#include "platform/KeyService.h"
#include "platform/MainThread.h"
#include "platform/Timings.h"
#include "ui/Ressources.h"

namespace brindlex {

namespace {

// Pauses that keep a full bar on screen, and the steps of the wait for a flip.
constexpr qint64 kStartSleepMs = 10;
constexpr qint64 kFlipPollMs = 20;
constexpr qint64 kFullBarMs = 800;

int cellIndex(int column, int row)
{
    return row * kColumns + column;
}

} // namespace

LoadInputs shippedLoadInputs()
{
    using common::imageOf;
    LoadInputs inputs;
    // The braces fill CardPictures by position, so this order must follow its members.
    inputs.pictures = {imageOf(common::CarteCadre()), imageOf(common::CarteMasque()), imageOf(common::CarteSon()),
                       imageOf(common::CarteBlanche())};
    inputs.CarteDos = imageOf(common::CarteDos());
    inputs.BdxFondDef = imageOf(common::BdxFondDef());
    return inputs;
}

LoadingWorker::LoadingWorker(ThreadRequests& requests, BoardPicture& board, LoadingHost& host)
    : m_requests(requests)
    , m_board(board)
    , m_host(host)
{
    m_thread.setRun([this](platform::WorkerThread& self) { ThreadChgPlateau_Run(self); });
}

LoadingWorker::~LoadingWorker()
{
    // The run works on this object through the captured pointer, so the thread has to finish
    // before the members are destroyed.
    m_thread.finish(platform::timings::kThreadJoinTimeoutMs);
}

bool LoadingWorker::start(LoadInputs inputs)
{
    if (m_thread.State() != platform::WorkerThread::NotRunning)
        return false;
    // The previous run has posted its end request and is returning: let it go.
    if (m_thread.isRunning() && !m_thread.wait(QDeadlineTimer(platform::timings::kThreadJoinTimeoutMs)))
        return false;
    // Replaced only now that the previous run is over, since a run reads m_inputs up to its last
    // request.
    m_inputs = std::move(inputs);
    m_thread.Start();
    return true;
}

void LoadingWorker::request(qint16 code, qint16 pn1, qint16 pn2, qint16 pn3, const QString& pt1, const QString& pt2,
                            const QString& pt3)
{
    // A refused post means the worker has to stop; throwing spares the callers a check and skips
    // the remaining stages.
    if (!m_requests.post(*m_self, code, pn1, pn2, pn3, pt1, pt2, pt3))
        throw Stopped{};
}

qint16 LoadingWorker::dialog(const QString& message, const QString& cancelCaption)
{
    // The answer comes back in ThrPn1, so it is read before this worker posts anything else.
    request(2, 1, 0, -1, message, Localisation::Btn_Ok(), cancelCaption);
    return m_requests.ThrPn1;
}

void LoadingWorker::showProgress(int percent, const QString& caption)
{
    // Two bars take turns: the board holds the one shown while the other is
    // drawn in place, so that no step maps a new picture.
    if (!m_bar.isNull()) {
        if (m_barSpare.isNull())
            m_barSpare = newProgressBarPicture();
        std::swap(m_bar, m_barSpare);
    }
    AfficherProgressBar(m_bar, static_cast<qint16>(percent), caption, m_luminance);
    m_board.setBarBoxProgress(m_bar);
    request(3);
}

void LoadingWorker::sleep(qint64 ms)
{
    if (!m_self->Sleep(ms))
        throw Stopped{};
}

// The flag only goes up during a run, so Shift needs to be down at just one of the sampling
// moments in stages() to count.
void LoadingWorker::sampleShift()
{
    const platform::KeyService& keys = platform::keys();
    if (keys.isHeld(platform::HeldKey::Shift) || keys.modifiers().testFlag(Qt::ShiftModifier))
        m_shift = true;
}

void LoadingWorker::ThreadChgPlateau_Run(platform::WorkerThread& self)
{
    m_self = &self;
    m_result = LoadedBoard{};
    m_gameName.clear();
    m_bar = QImage();
    m_luminance = 0;
    m_shift = false;

    bool loaded = false;
    // Stopped has to be caught ahead of the catch-all, or quitting would be handled as a failed
    // load and go on to post more requests.
    try {
        loaded = stages();
    } catch (const Stopped&) {
        return; // quitting: nobody waits for the end of this load
    } catch (...) {
        loaded = false; // an unreadable file, a failed allocation: the load fails
    }

    if (!loaded) {
        m_result.NomFichScores.clear();
        try {
            failureEnd();
        } catch (const Stopped&) {
            return;
        } catch (...) {
            // The end request below still frees the program.
        }
    }
    // Posted directly and not through request(), because a Stopped thrown here would leave the
    // thread function uncaught. On success the third text is the scores name the load started
    // with, not the new one in m_result.
    m_requests.post(self, 14, -1, -1, -1, loaded ? QStringLiteral("True") : QStringLiteral("False"), m_gameName,
                    loaded ? m_inputs.NomFichScores : QString());
}

bool LoadingWorker::stages()
{
    m_random = systemRandomDraw();
    sleep(kStartSleepMs);
    sampleShift();

    if (m_host.InvEnCours()) {
        m_host.stopFlip();
        // Asleep until the flip has ended: the flip's last requests are
        // served meanwhile, which a thread that reads running would hold up.
        if (!m_self->SleepWhile([this] { return m_host.InvEnCours(); }, kFlipPollMs))
            throw Stopped{};
    }

    QString referenceError;
    m_gameName = common::RetNomJeuSon(m_inputs.PathJeuCourant, true, &referenceError);
    if (!referenceError.isEmpty())
        request(0, 2, -1, -1, referenceError);

    const QString folder = m_inputs.DossJeuCourant.absoluteFilePath();
    // Failing here leaves boardReset false, as the board has not been emptied yet.
    if (m_inputs.DossJeuCourant.filePath().isEmpty() || !Fncts::PasNil_Existe_Alias(m_inputs.DossJeuCourant, true)
        || !QFileInfo(folder).isDir()) {
        m_bar = newProgressBarPicture();
        return false;
    }
    // What a killed save of the editor left goes before anything in the
    // folder is read, so that the cards dealt are all old or all new. A
    // folder that cannot be cleaned is read as it is.
    common::cleanCardGame(folder, m_gameName);

    // The worker waits for the main thread to empty the board; no answer within the timeout gives
    // an empty optional and fails the load.
    const std::optional<bool> reset = platform::callOnMain<bool>(
        [this] {
            m_host.resetBoardForLoad();
            return true;
        },
        platform::timings::kMainThreadCallTimeoutMs);
    if (!reset)
        return false;
    m_result.boardReset = true;
    // Both arrays mirror the emptied board and prepareDeal leaves them as they are, so a dealt
    // cell is told by its name in NomCarte, not by CaseVide.
    m_result.CaseVide.fill(true);
    m_result.Recto.fill(true);

    request(9, -1, -1, -1, common::mainTitleLoading(m_gameName));
    request(10, -1, -1, -1, common::aboutGameMenuText(m_gameName));
    m_result.TaillTextPaire = detectPairNotes(folder);

    // Card back.
    const FolderPicture dos = readFolderPicture(folder, common::kDosStem, kCardSize);
    // A picture that is there but cannot be read fails the load, whereas a missing one (empty
    // path) falls back on the built-in picture.
    if (dos.unreadable)
        return false;
    if (dos.sizeWarning)
        dialog(Localisation::Txt_TailleImgCarteDos(), QString());
    m_result.CarteVerso = composeCardBack(dos.path.isEmpty() ? m_inputs.CarteDos : dos.image, m_inputs.pictures);

    // Background: blank while Ctrl and Alt are held.
    QImage background;
    if (!(Fncts::KbAsyncShCutKey() && platform::keys().modifiers().testFlag(Qt::AltModifier))) {
        const FolderPicture fond = readFolderPicture(folder, common::kFondStem, kBoardSize);
        if (fond.unreadable)
            return false;
        if (fond.sizeWarning)
            dialog(Localisation::Txt_TailleImgFond(), QString());
        background = fond.path.isEmpty() ? m_inputs.BdxFondDef : fond.image;
    }
    m_board.composeFondAndBoard([&background](QImage& fond) { composeBackground(fond, background); });
    const QImage fond = m_board.Fond();
    request(5, -1, -1, -1, QStringLiteral("True"));

    m_bar = newProgressBarPicture();
    // Measured on the new background and before the first bar, since showProgress passes it on to
    // the drawing.
    m_luminance = GetLuminance(fond);
    showProgress(0, Localisation::Txt_ValidationFichiers());

    const ListingCallbacks callbacks{
        [this](int percent) { showProgress(percent, Localisation::Txt_ValidationFichiers()); },
        [this](const QString& message) { return static_cast<int>(dialog(message, Localisation::Btn_Annuler())); },
    };
    const CardListing listing = listCards(folder, callbacks);
    sleep(kFullBarMs);

    // Even a deal of 16 cards needs all 32 files recognised. After a cancelled listing the load
    // fails without the count message.
    if (listing.recognisedCount != 32) {
        if (!listing.cancelled)
            dialog(countMessage(listing.recognisedCount), QString());
        return false;
    }

    sampleShift();
    const Pairing pairing = pairCards(listing.recognised, m_random);
    if (!pairing.ok()) {
        dialog(pairing.error, QString());
        return false;
    }
    sampleShift();

    // This fills m_result.kinds, which the title and the scores file name below both read.
    if (!prepareDeal(listing, pairing.pairs))
        return false;

    request(9, -1, -1, -1, common::mainTitleReady(m_gameName, m_result.kinds.DansOrdre));
    sampleShift();
    // Shift reverses the setting: DistribRecto true with Shift seen gives false, false with Shift
    // seen gives true.
    m_result.VoirRectoCartes = m_inputs.DistribRecto != m_shift;

    // Only a name that is the folder's own names a file.
    const QString checkedName = common::verifiedGameName(m_inputs.PathJeuCourant, folder);
    if (checkedName.isEmpty())
        return false;
    m_result.NomFichScores =
        scoresFileName(checkedName, m_inputs.NbCartes, m_result.VoirRectoCartes, m_result.kinds);
    return true;
}

bool LoadingWorker::prepareDeal(const CardListing& listing, const std::vector<CardFile>& pairList)
{
    const int count = m_inputs.NbCartes;
    const std::vector<DealtCard> deal = chooseDeal(pairList, count, m_random);
    request(12, -1, -1, -1, common::statusFilesAccepted(m_gameName, listing.itemCount, listing.recognisedCount, count));

    const QString caption = Localisation::Txt_PreparationCartes();
    showProgress(0, caption);
    const int step = progressStep(count);
    bool sizeWarning = false;
    for (const DealtCard& dealt : deal) {
        const int k = dealt.dealIndex;
        const int percent = progressPercent(k + 1, count);
        if (progressReported(percent, step))
            showProgress(percent, caption);

        const PreparedCard prepared = prepareCard(dealt, m_inputs.pictures, m_inputs.DefTailleTextCartes);
        if (prepared.failed)
            return false;
        // Column 3, row 2 is cell 19. The faces go by cell, the thumbnails further down by deal
        // index.
        const int cell = cellIndex(dealt.column, dealt.row);
        m_result.NomCarte[cell] = dealt.card.baseName;
        m_result.CarteRecto[cell] = prepared.face;
        // A card without a kind is reported but stays in the deal: its name and face are already
        // stored, and CarteSonore stays false.
        if (prepared.noKind) {
            request(0, 2, -1, -1, noKindErrorText(dealt.card.name));
        } else {
            m_result.CarteSonore[cell] = dealt.card.kind == common::CardKind::Sound;
            m_result.sound[cell] = prepared.sound;
        }
        // Gathered over the loop so that one dialog at the end covers all the cards.
        sizeWarning |= prepared.sizeWarning;
        if (k >= 0 && k < static_cast<int>(m_result.Vignette.size()))
            m_result.Vignette[k] = prepared.thumbnail;
        // Posted once the cell's values are stored, because the main thread may read m_result
        // while the worker is suspended on a request.
        request(13, static_cast<qint16>(dealt.column), static_cast<qint16>(dealt.row), static_cast<qint16>(k),
                dealt.card.baseName, prepared.listText);
    }
    m_result.kinds = dealKinds(deal);

    showProgress(100, caption);
    sleep(kFullBarMs);
    if (sizeWarning)
        dialog(Localisation::Txt_TailleImgCartes(), QString());
    return true;
}

void LoadingWorker::failureEnd()
{
    request(12, -1, -1, -1, common::statusLoadFailed(m_gameName));
    // A load that failed before its first bar has no picture to draw the error caption into.
    if (m_bar.isNull())
        m_bar = newProgressBarPicture();
    showProgress(100, Localisation::Txt_ErrorOnLoad());
    sleep(kFullBarMs);
}

} // namespace brindlex
