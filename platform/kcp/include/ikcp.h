// KCP: a reliable, ordered message protocol (ARQ) carried over datagrams.
//
// One control block per conversation. The owner feeds received datagrams to ikcp_input, drives
// time with ikcp_update and reads whole messages with ikcp_peeksize/ikcp_recv; everything the
// block wants to transmit leaves through the output callback. Segments use the standard KCP
// layout (24-byte little-endian header), so a block talks to any other KCP peer. Stream mode is
// not offered: every ikcp_send is one message on the receiving side.
//
// A block is not thread-safe; its owner calls it from one thread at a time.
#pragma once

#include <stdint.h>

struct ikcpcb;
typedef struct ikcpcb ikcpcb;

// Sends one datagram of at most mtu bytes. The core does not look at the result.
typedef int (*ikcp_output_fn)(const char* buf, int len, ikcpcb* kcp, void* user);

// Round-trip report: called after every smoothed-RTT update except the first one, with a
// pointer to an ikcp_rtt_report, its length (20) and the block's user pointer.
typedef void (*ikcp_report_fn)(const void* record, int len, void* user);

typedef struct ikcp_rtt_report {
  int32_t rtt_delta;  // |sample - smoothed RTT before the sample|
  int32_t srtt;       // smoothed RTT after the sample
  int32_t nsnd_buf;   // segments sent and awaiting acknowledgement
  int32_t nsnd_que;   // segments queued and not yet sent
  int32_t reserved;   // always 0
} ikcp_rtt_report;

enum {
  IKCP_OVERHEAD = 24,       // segment header bytes
  IKCP_CMD_PUSH = 81,       // data
  IKCP_CMD_ACK = 82,        // acknowledgement
  IKCP_CMD_WASK = 83,       // window probe (ask)
  IKCP_CMD_WINS = 84,       // window size (tell)
  IKCP_MAX_FRAGMENTS = 127, // a message is split into at most this many segments
};

// Results of ikcp_input.
enum {
  IKCP_EINPUT_SHORT = -1,   // null, shorter than one header, trailing partial header, other conv
  IKCP_EINPUT_LENGTH = -2,  // a segment announces more payload than the datagram holds
  IKCP_EINPUT_CMD = -3,     // unknown command
};

ikcpcb* ikcp_create(uint32_t conv, void* user);
void ikcp_release(ikcpcb* kcp);

void ikcp_setoutput(ikcpcb* kcp, ikcp_output_fn output);
void ikcp_setreport(ikcpcb* kcp, ikcp_report_fn report);

// Queues one message. 0, or -1 (bad arguments) or -2 (more than IKCP_MAX_FRAGMENTS segments).
int ikcp_send(ikcpcb* kcp, const char* buffer, int len);
// Copies the next whole message out: its length, -1 nothing waiting, -2 incomplete message,
// -3 buffer too small.
int ikcp_recv(ikcpcb* kcp, char* buffer, int len);
// Size of the next whole message, or -1 when none is complete.
int ikcp_peeksize(const ikcpcb* kcp);

// Takes one datagram (one or more segments). 0, or a negative IKCP_EINPUT_* code; a rejected
// datagram changes nothing.
int ikcp_input(ikcpcb* kcp, const char* data, int size);
// Checks that a datagram is a well-formed sequence of segments of one conversation without
// touching any block: 0 or a negative IKCP_EINPUT_* code.
int ikcp_validate(const char* data, int size);
// Whether a datagram opens a conversation: 1 when it is well-formed (as ikcp_validate) and one
// of its segments is the conversation's first data segment (a push with sequence number 0,
// wherever it stands among the segments), 0 when it is well-formed without one (acknowledgements,
// window commands, later data), else the negative IKCP_EINPUT_* code of ikcp_validate.
int ikcp_opens(const char* data, int size);

// Advances the clock (milliseconds, wrapping) and flushes when the interval has passed.
void ikcp_update(ikcpcb* kcp, uint32_t current);
// When ikcp_update next needs to run (a clock value not earlier than current).
uint32_t ikcp_check(const ikcpcb* kcp, uint32_t current);
// Sends acknowledgements, probes, new and due segments now. Does nothing before the first
// ikcp_update, which sets the clock.
void ikcp_flush(ikcpcb* kcp);
// Sends the acknowledgements owed for the segments taken so far and nothing else: no data, no
// resends, no window commands. What a block about to be let go still owes its peer, so that the
// peer stops sending again what has arrived. Works before the first ikcp_update as well: an
// acknowledgement echoes its segment's own timestamp.
void ikcp_flush_acks(ikcpcb* kcp);

int ikcp_setmtu(ikcpcb* kcp, int mtu);
int ikcp_wndsize(ikcpcb* kcp, int sndwnd, int rcvwnd);
// nodelay: 0 normal, 1 fast RTO; interval: update step in ms (10..5000); resend: fast retransmit
// after this many skipping acknowledgements (0 off); nc: 1 turns congestion control off.
// A negative argument leaves that setting unchanged.
int ikcp_nodelay(ikcpcb* kcp, int nodelay, int interval, int resend, int nc);

// Segments queued or in flight.
int ikcp_waitsnd(const ikcpcb* kcp);
// Largest message ikcp_send takes with the current mtu.
int ikcp_maxmsg(const ikcpcb* kcp);
// Conversation id of a datagram (its first four bytes, little-endian).
uint32_t ikcp_getconv(const void* data);

int32_t ikcp_srtt(const ikcpcb* kcp);
int ikcp_nsndbuf(const ikcpcb* kcp);
int ikcp_nsndque(const ikcpcb* kcp);
// -1 once a segment has been retransmitted dead_link times without acknowledgement, else 0.
int ikcp_state(const ikcpcb* kcp);
