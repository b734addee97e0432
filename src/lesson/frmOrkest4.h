#pragma once

#include "kit/Screen.h"
#include "lesson/Instrumenten.h"
#include "lesson/PartMarks.h"
#include "sound/KeptInstruments.h"

#include <memory>

// The interactive orchestra, the last screen of the lesson: a click on one of the eighteen
// pictures in the seating plan names the instrument (or the conductor) and plays its sample
// on the start screen's sample player. "&Sluiten" goes back to the start screen.
class frmOrkest4 : public Screen {
    Q_OBJECT
public:
    frmOrkest4();

    TextBox* txtGeluid;  // the code of the picture clicked last
    Button* cmdEinde;
    Label* lblInstrument;

protected:
    void loadStep() override;
    void releaseResources() override;

private:
    void instrument_Click(const Instrument& row);
    void SpeelGeluid();
    void cmdEinde_Click();

    // The overture's instruments, read while the screen is open (see loadStep).
    std::unique_ptr<sound::KeptInstruments> dirigent_;
    // While the conductor's piece plays, the pictures whose parts sound are marked.
    std::unique_ptr<PartMarks> marks_;
};
