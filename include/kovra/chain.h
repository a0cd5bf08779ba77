// Node-chain animation: timing and walking chains of the add-on's nodes in a node tree.
//
// A chain is a start node ("KOVRA_NodeStart") followed by key nodes ("KOVRA_NodePSR",
// "KOVRA_NodeLocation", "KOVRA_NodeRotate"), each key node's "INPUT" socket linked from
// the node before it. Frames are 32-bit whole frames; a chain's clock starts at 1. Frame
// times live in integer custom properties of the nodes and sockets, created on demand
// (each creation printed, the node relabelled with its name, a line logged). Messages go
// to standard output in GBK; node labels are printed as their stored UTF-8 bytes.
//
// Node graphs may hold cycles and chains that never reach a start node: every export ends
// on any graph.
#pragma once

#include <cstdint>

#include "kovra/api.h"
#include "kovra/records.h"

KOVRA_BEGIN_DECL

/// Times the chain that `node` belongs to, and every node downstream of its start.
/// Inputs: tree (its links; null: a tree without links), node (any node of the chain;
/// null: no chain).
/// The start node is found upstream along the links into each node's first "INPUT"
/// socket. Its start frame comes from what feeds its "start_frame" socket (that node's
/// "ip实际帧", less its "ip停止时间" when fed from "NO_STOP"; kept as it is when fed by a
/// "KOVRA_NodeOutPutGroup"; its "ip节点时间" when unlinked). From there every link of the
/// tree is followed, into any socket, depth first in link-list order: each node reached
/// gets its "INPUT" socket's "ip接口开始时刻" (the later of the frame it is reached at and
/// what feeds its "start_frame" socket) and its "ip实际帧" (start + "ip节点时间" +
/// "ip停止时间"; a start node's start is its frame). A node reached along several paths
/// is timed once per path and the last timing stays. A link back to a node whose timing
/// is in progress (a cycle) is not followed, and one pass follows at most (links in the
/// tree)² links. A node without "ip实际帧" is given none; the pass goes on from the
/// frame it would hold.
/// No start node upstream (a node without a linked "INPUT" socket, or a cycle): prints
/// " 找不到开始节点    \n" and changes nothing.
KOVRA_API void ΔΔUPDATE本链节点时刻(kovra::bNodeTree* tree, kovra::bNode* node) KOVRA_NOEXCEPT;

/// Walks the chain that `node` belongs to and collects its keys into the chain tables.
/// Inputs: tree (null: a tree without links), node (any node of the chain; null: no chain),
/// objectCount (object indices 0 .. objectCount - 1; 0 or less: none), out (not null,
/// 2 ints).
/// Outputs: out[0] := the number of keys of object index 0 (the start node's and the
/// walked key nodes'; 0 without objects); out[1] += the sum of the walked key nodes'
/// "ip节点时间" (the path point count; unchanged when no key node is walked).
/// The walk follows links into "INPUT" sockets from the start node, depth first in
/// link-list order; it stops on a branch at a node that is not a key node (that node's
/// "ip从开始第几个节点" := the index of the last key node before it, -1 for none). Each key
/// node gets the next index from 0 and adds, for every object index whose element of its
/// "cp物序此节点关键帧记录" collection holds both "fvp3loc" and "fvp3euler" (3 floats each),
/// one key. A key node is walked once: a later link into it (a cycle) is not followed.
/// Elements past the collection's length count as missing.
/// No start node upstream: returns at once, the tables and out untouched.
KOVRA_API void ΔΔ计算链节点数与路径点数(kovra::bNodeTree* tree, kovra::bNode* node, int32_t objectCount,
                                      int32_t* out) KOVRA_NOEXCEPT;

KOVRA_END_DECL
