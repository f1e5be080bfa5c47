// ResultsPanel: the summary shown over the play screen when a level is
// finished: time, stars, the score and its parts, the local best, the run's
// place on an online level's board, the vote for online levels, and the ways
// on (Back, Retry, Next). It only shows what
// the play state hands it; it changes no score or record itself.
#pragma once

#include <string>

struct BoardReply;
struct Scoring;
struct StarTable;
class GameState;
class GenericElement;
class GButton;
class GLabel;
class GPanel;

// A finished run taken apart for the panel.
struct ResultSummary {
    int elapsedMs;     // time of live play
    int starsTaken;    // stars collected
    int starTotal;     // stars in the level
    int score;         // final score
    int starPoints;    // paid by the star feats themselves (10 each)
    int featPoints;    // everything else: stunts and the completion feat
    int speedBonus;    // paid on completion from the bonus timer
    int previousBest;  // local best before this run (0: none)
    bool newBest;      // the run beat a best; never for a score of 0
    bool raced;        // raced a ghost: ghostDiffMs is the time against it
    int ghostDiffMs;   // this run's time minus the ghost's (negative: faster)
};

// The parts of a finished run. `scoring` must be taken after the completion
// feats were paid (bonus timer as it stood at the finish).
ResultSummary summariseResult(const Scoring &scoring, const StarTable &stars, int elapsedMs, int previousBest);

// What a panel button asks the play state to do.
enum ResultAction {
    kResultNone,
    kResultBack,
    kResultRetry,
    kResultNext,
    kResultVoteUp,
    kResultVoteDown,
    kResultWatchRun,   // watch the run just finished (or watched)
    kResultWatchBest,  // watch the level's saved best run
    kResultRaceGhost,  // play again against the best run's ghost
    kResultSubmitRun,  // send the run just finished to the level's board
};

// How the panel is opened: which rows and buttons make sense for the level.
struct ResultOptions {
    bool showBest;    // the run counts for local records (not a test play)
    bool offerNext;   // a next level exists, or the campaign's end
    bool nextIsEnd;   // Next leads to the end of the campaign
    bool offerVote;   // an online level the player has not voted on
    bool offerWatch;  // a run to watch again
    bool offerBest;   // a saved best run: watch it or race its ghost
    bool offerBoard;  // an online level's finished run that may go to its board
    bool runNotKept;  // gravity or controls changed during the run: it was not kept
};

enum { kResultRows = 7 };

class ResultsPanel {
public:
    ResultsPanel();

    // Builds the hidden panel under the owner's GUI root, captions bound to
    // the language.
    void create(GameState &owner);
    // Slides in with the run's figures.
    void open(const ResultSummary &summary, const ResultOptions &options);
    // Away at once (a new run starts).
    void close();
    bool isOpen() const;
    // The action of a widget event; kResultNone for widgets not on the panel.
    ResultAction actionOf(const GenericElement *sender) const;
    // The vote was sent: its buttons give way to a waiting line; then the
    // answer arrives: thanks, or the failure.
    void voteSent();
    void voteDone(bool accepted);
    // The run went to the board: its button gives way to a waiting line, and
    // the button never comes back for this run; then the server's answer.
    void boardSent();
    void boardDone(const BoardReply &reply);
    // Sent and not answered yet.
    bool boardPending() const { return boardPending_; }

    GPanel *panel;  // owned by the GUI root; null before create()
    GLabel *title;
    GLabel *captions[kResultRows];  // time, stars, star points, feats, speed, score, best
    GLabel *values[kResultRows];
    GLabel *newBestLabel;  // over the best row when beaten
    GLabel *voteLabel;     // "Rate this level", then the thanks
    GButton *btnVoteUp, *btnVoteDown;
    GButton *btnBack, *btnRetry, *btnNext;
    GButton *btnWatch, *btnWatchBest, *btnGhost;
    GButton *btnSubmit;  // "Submit to board"
    GLabel *boardLabel;  // the waiting line, then why the run is not on the board
    GLabel *boardPlace;  // the run's place and time on the board
    std::string valueTexts[kResultRows];

private:
    GameState *owner_;
    bool boardPending_;
};
