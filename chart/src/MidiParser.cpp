/*
 * Turns the bytes of a Standard MIDI File into a header and a list of tracks in one forward pass.
 * ParseMidi reads the header first, since its track count decides how many MTrk chunks the loop
 * collects, then gives each of those chunks to its own TrackParser. A track is walked event by
 * event, carrying the tick total and the running status along. Errors travel as strings: an empty
 * one means success, and the first that isn't empty ends the parse, so a half-read file is not
 * handed out.
 */
#include "chart/MidiParser.h"

#include <string_view>

#include "ByteReader.h"

namespace Lumetra::ContentReader {
namespace {

std::string At(std::size_t pos) { return " at byte " + std::to_string(pos); }

void AppendText(std::string& into, std::span<const std::uint8_t> text) {
    if (!into.empty()) into += ' ';
    into.append(text.begin(), text.end());
}

// Reads the events of one track chunk. The reader gets the whole file with the chunk's bounds, so
// reads stop at the chunk's end while the positions in error texts still count from the start of
// the file.
class TrackParser {
public:
    TrackParser(std::span<const std::uint8_t> data, std::size_t begin, std::size_t end, std::size_t index)
        : reader_(data, begin, end), name_("track " + std::to_string(index)) {}

    // Returns an empty string on success.
    std::string Parse(MidiTrack& track) {
        std::uint64_t tick = 0;
        std::uint8_t runningStatus = 0;
        bool ended = false;
        while (!reader_.AtEnd() && !ended) {
            MidiEvent event;
            const std::size_t eventStart = reader_.Position();
            if (std::string e = ReadVarLen(event.deltaTime, "a delta time"); !e.empty()) return e;
            tick += event.deltaTime;
            event.deltaTimeFromStart = tick;

            std::uint8_t status = 0;
            if (!reader_.Peek(status)) return CutShort();
            // A set high bit marks a status byte, which is consumed here. Otherwise the byte is
            // the first data byte of an event that reuses the last status, and it was only peeked
            // at so that ReadChannel can still read it. After 90 3C 40, the bytes 00 3E 40 are a
            // delta of 0 and a note-on for key 62.
            if (status & 0x80) {
                reader_.Byte(status);
            } else if (runningStatus == 0) {
                return name_ + ": running status with no status before it" + At(reader_.Position());
            } else {
                status = runningStatus;
            }

            std::string error;
            if (status == 0xFF) {
                runningStatus = 0;  // meta events cancel running status
                error = ReadMeta(event, track, ended);
            } else if (status == 0xF0 || status == 0xF7) {
                // System-exclusive events cancel running status too, so the next event must bring
                // its own status byte.
                runningStatus = 0;
                error = ReadSysEx(event);
            } else if (status > 0xF0) {
                error = name_ + ": unexpected status byte " + std::to_string(status) + At(eventStart);
            } else {
                runningStatus = status;
                error = ReadChannel(status, event, track);
            }
            if (!error.empty()) return error;
            // The end-of-track event counts as well, so a delta before it lengthens the track, and
            // with it any note still open.
            track.totalTime = tick;
            track.midiEvents.push_back(std::move(event));
        }
        // Running out of bytes between two events is accepted, so a track needs no end-of-track
        // event; an empty chunk gives an empty track.
        return {};
    }

private:
    std::string CutShort() const { return name_ + " is cut short" + At(reader_.Position()); }

    std::string ReadVarLen(std::uint32_t& out, std::string_view what) {
        const std::size_t start = reader_.Position();
        switch (reader_.VarLen(out)) {
            case VarLenStatus::Ok:
                return {};
            case VarLenStatus::CutShort:
                return CutShort();
            case VarLenStatus::TooLong:
                return name_ + ": " + std::string(what) + " is longer than 4 bytes" + At(start);
        }
        return {};
    }

    std::string ReadPayload(MidiEvent& event) {
        std::uint32_t length = 0;
        if (std::string e = ReadVarLen(length, "an event length"); !e.empty()) return e;
        std::span<const std::uint8_t> payload;
        // Bytes checks the length before anything is copied, so a huge declared length costs no
        // memory. On failure it doesn't move, and the position reported is where the payload would
        // start.
        if (!reader_.Bytes(length, payload)) {
            return name_ + ": an event of " + std::to_string(length) +
                   " bytes runs past the end of the track" + At(reader_.Position());
        }
        event.Parameters.assign(payload.begin(), payload.end());
        return {};
    }

    std::string ReadMeta(MidiEvent& event, MidiTrack& track, bool& ended) {
        std::uint8_t type = 0;
        if (!reader_.Byte(type)) return CutShort();
        if (std::string e = ReadPayload(event); !e.empty()) return e;
        event.midiMetaEvent = Classify(type);
        event.parameter1 = type;
        const auto& text = event.Parameters;
        switch (event.midiMetaEvent) {
            case MidiMetaEventType::TrackName:
                // The flag, not an empty trackName, marks the first name event, so an empty first
                // name still wins over later ones.
                if (!sawName_) track.trackName.assign(text.begin(), text.end());
                sawName_ = true;
                break;
            case MidiMetaEventType::Lyric:
                AppendText(track.lyricText, text);
                break;
            case MidiMetaEventType::Marker:
                AppendText(track.markerText, text);
                break;
            case MidiMetaEventType::EndOfTrack:
                ended = true;
                break;  // bytes after it are not events
            default:
                break;
        }
        return {};
    }

    static MidiMetaEventType Classify(std::uint8_t type) {
        switch (type) {
            case 0x00:
            case 0x01:
            case 0x02:
            case 0x03:
            case 0x04:
            case 0x05:
            case 0x06:
            case 0x07:
            case 0x20:
            case 0x2F:
            case 0x51:
            case 0x54:
            case 0x58:
            case 0x59:
            case 0x7F:
                // The cast works because these enumerators equal their byte in the file. 0xFD and
                // 0xFE, which the enumeration uses for its own markers, are not listed and so
                // become Unknown.
                return static_cast<MidiMetaEventType>(type);
            default:
                return MidiMetaEventType::Unknown;
        }
    }

    std::string ReadSysEx(MidiEvent& event) {
        event.isSysEx = true;
        return ReadPayload(event);
    }

    std::string ReadChannel(std::uint8_t status, MidiEvent& event, MidiTrack& track) {
        // The high half of the status is the kind and the low half the channel: 0x93 is kind 9,
        // note-on, on channel 3.
        const auto kind = static_cast<MidiChannelEventType>(status >> 4);
        const int dataBytes =
            (kind == MidiChannelEventType::ProgramChange || kind == MidiChannelEventType::ChannelAftertouch)
                ? 1
                : 2;
        std::uint8_t data[2] = {0, 0};
        for (int i = 0; i < dataBytes; ++i) {
            if (!reader_.Byte(data[i])) return CutShort();
            if (data[i] & 0x80)
                return name_ + ": a data byte has its high bit set" + At(reader_.Position() - 1);
        }
        event.midiChannelEvent = kind;
        event.channel = status & 0x0F;
        event.parameter1 = data[0];
        event.parameter2 = data[1];
        // A note-on with velocity 0 is a release. PairNotes uses the same test and reserves its
        // list from this count.
        if (kind == MidiChannelEventType::NoteOn && data[1] > 0) ++track.notesPlayed;
        if (kind == MidiChannelEventType::ProgramChange)
            (event.channel == 9 ? track.drumPrograms : track.programs).push_back(data[0]);
        return {};
    }

    ByteReader reader_;
    std::string name_;
    bool sawName_ = false;
};

std::string ParseHeader(ByteReader& reader, MidiHeader& header) {
    std::span<const std::uint8_t> id;
    std::uint32_t length = 0;
    if (!reader.Bytes(4, id) || !reader.BigEndian(4, length)) return "file cut short: no MIDI header";
    if (std::string_view(reinterpret_cast<const char*>(id.data()), 4) != "MThd")
        return "not a Standard MIDI File (no MThd header)";
    if (length < 6) return "MIDI header is too short (" + std::to_string(length) + " bytes)";
    if (length > reader.Remaining()) return "file cut short: the MIDI header runs past the end of the file";
    // Taken before the fields are read, so that a longer header can be skipped to its end: with
    // length 8, two bytes are left over. The three reads below can't fail, as the checks above
    // leave at least 6 bytes.
    const std::size_t after = reader.Position() + length;
    std::uint32_t format = 0, tracks = 0, division = 0;
    reader.BigEndian(2, format);
    reader.BigEndian(2, tracks);
    reader.BigEndian(2, division);
    if (format > 2) return "unknown MIDI format " + std::to_string(format);
    if (tracks == 0) return "the file has no tracks";
    header.midiFormat = static_cast<MidiFormat>(format);
    header.trackCount = static_cast<std::uint16_t>(tracks);
    if (division & 0x8000) {
        header.timeFormat = TimeFormat::FramesPerSecond;
        header.deltaTicksPerQuarterNote = 0;
    } else {
        if (division == 0) return "the file's time division is zero ticks per quarter note";
        header.timeFormat = TimeFormat::TicksPerBeat;
        header.deltaTicksPerQuarterNote = static_cast<std::uint16_t>(division);
    }
    std::span<const std::uint8_t> skipped;
    reader.Bytes(after - reader.Position(), skipped);  // a longer header's extra bytes
    return {};
}

}  // namespace

MidiParseResult ParseMidi(std::span<const std::uint8_t> data) {
    MidiParseResult result;
    ByteReader reader(data, 0, data.size());
    MidiFile file;
    if (std::string e = ParseHeader(reader, file.header); !e.empty()) {
        result.error = std::move(e);
        return result;
    }
    // Only MTrk chunks count towards the declared number, and whatever follows the last one is not
    // looked at. A pass reads at least the 8 bytes of id and length or returns, so the loop ends
    // even when tracks are missing.
    while (file.tracks.size() < file.header.trackCount) {
        const std::size_t chunkStart = reader.Position();
        std::span<const std::uint8_t> id;
        std::uint32_t length = 0;
        if (!reader.Bytes(4, id) || !reader.BigEndian(4, length)) {
            result.error = "file cut short: the header declares " + std::to_string(file.header.trackCount) +
                           " tracks but only " + std::to_string(file.tracks.size()) + " were found";
            return result;
        }
        const std::string_view idText(reinterpret_cast<const char*>(id.data()), 4);
        if (length > reader.Remaining()) {
            result.error = "file cut short: the chunk at byte " + std::to_string(chunkStart) + " declares " +
                           std::to_string(length) + " bytes but only " + std::to_string(reader.Remaining()) +
                           " remain";
            return result;
        }
        const std::size_t begin = reader.Position();
        std::span<const std::uint8_t> body;
        // Moves this reader past the chunk in any case; TrackParser has its own reader and may
        // stop early at an end-of-track event.
        reader.Bytes(length, body);
        if (idText != "MTrk") continue;  // unknown chunks are skipped, as the format asks
        MidiTrack track;
        if (std::string e = TrackParser(data, begin, begin + length, file.tracks.size()).Parse(track);
            !e.empty()) {
            result.error = std::move(e);
            return result;
        }
        file.tracks.push_back(std::move(track));
    }
    result.file = std::move(file);
    return result;
}

}  // namespace Lumetra::ContentReader
