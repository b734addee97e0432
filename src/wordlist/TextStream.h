#pragma once

#include <QString>

// Reads a text file line by line, the way the word list file is read.
//
// The file is taken as 8-bit Windows-1252 text, which is how the data files are written.
// A line ends at CR LF or at a lone LF; the line end is not part of the line. A CR that is
// not followed by LF is an ordinary character of its line. The last line needs no line end,
// and a file that ends with one has no empty line after it.
//
// The file is read and decoded when it is opened; the stream never writes to it. Only an
// ordinary file is read: a folder, a device or a pipe in its place is refused at once, without
// waiting for it. Of a file longer than the stream's limit, only the whole lines within the
// first `maxBytes` bytes are read, so a huge file costs no more time and memory than that.
class TextStream {
public:
    // 16 MiB: more than a thousand times the shipped word list, and 100,000 entries of a term
    // and a meaning of a sentence; read and decoded in well under a second.
    static constexpr qint64 DefaultMaxBytes = qint64(16) * 1024 * 1024;

    // Opens an existing file for reading; a missing file is never created. Returns false,
    // with the reason in errorString(), when the file cannot be read.
    bool open(const QString& path, qint64 maxBytes = DefaultMaxBytes);

    // True once no line is left: at once for an empty file, and right after the last line.
    bool atEndOfStream() const;

    // The next line, without its line end; each line once, in file order. Empty at the end.
    QString readLine();

    // Lets go of the file's text; the stream is then at its end.
    void close();

    QString errorString() const { return m_error; }

    // The bytes of the file that the limit left unread (the part of a line cut by the
    // limit included); 0 when the whole file was read.
    qint64 bytesLeftOut() const { return m_bytesLeftOut; }

    // The lines not yet read, counted without reading them.
    qsizetype linesLeft() const;

private:
    QString m_text;
    qsizetype m_position = 0;
    QString m_error;
    qint64 m_bytesLeftOut = 0;
};
