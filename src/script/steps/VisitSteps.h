#pragma once

namespace tessaly {

class ScriptPlayer;

// Script steps of neighbour visits and the requests inbox.
//   visit UID [SOURCE]        asks for a visit of that neighbour (source: the social popup tab to
//                             reopen at home; -1 when not given), carried out at the next frame
//   visit home                the bottom bar's back button
//   visit like                the visit banner's like button
//   visit blitz MID           a Blitz round on that mission in the visited garden
//   inbox answer KIND ROW     answers row ROW (from 0) of the inbox list of that answer kind
//                             (10010-10015): accept or ignore as the kind says
//   state visit               ownership, pending request, visited neighbour, banner and reward
//   state inbox               the inbox lists by request id with their answer states
class VisitSteps {
public:
    static void attach(ScriptPlayer& player);
};

} // namespace tessaly
