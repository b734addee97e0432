#pragma once

#include "kit/Screen.h"

class ListBox;
class SimpleComboBox;

// The word list: the child picks a term, directly or after typing its first letters, and
// asks for its meaning with "&ZOEKEN". Opened from a lesson screen, which it shows again when
// it closes; "&HELP MIJ" hides it behind the help screen until help closes.
class frmLijst : public Screen {
    Q_OBJECT
public:
    frmLijst();

    // What one entry may cost on screen. A term of 200 characters fills the width of the list
    // about ten times, a meaning of 2,000 fills the meaning box about nine times; a longer one
    // would only cost time at every paint (a term of millions of characters takes seconds), so
    // it is shown shortened, ending in "…", with a line on the log. The file is not changed and
    // every meaning stays at its term's position.
    static constexpr int MaxShownTermLength = 200;
    static constexpr int MaxShownMeaningLength = 2000;

    SimpleComboBox* cboZoek;
    Label* lblZoek;
    Label* lblZoek2;
    Button* cmdZoek;
    TextArea* txtZoek1;
    Picture* Image2;
    Picture* Image1;
    Button* cmdMediaPlayer;
    Button* cmdHelp;
    Button* cmdEinde;
    ListBox* lstKolom2;  // the meanings, never shown: the meaning of a term is at the term's position

protected:
    // Reads the word list file: its terms into cboZoek's list, their meanings into lstKolom2.
    void loadStep() override;

private:
    void cboZoek_Click();
    void cboZoek_Change();
    void cmdZoek_Click();
    void cmdMediaPlayer_Click();
    void cmdHelp_Click();
    void cmdEinde_Click();
};
