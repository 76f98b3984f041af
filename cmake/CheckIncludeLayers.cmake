# The include graph of the program's sources, as docs/architecture.md draws it:
#   - every arrow runs down a layer or stays in its folder, never up;
#   - no two files include each other, nor do longer rings of files. A header and its source
#     count as one file here, so a.h including b.h and b.cpp including a.h is such a pair.
# Run by ctest as include_layers, or by hand from the top of the tree:
#   cmake -D ZETL_SOURCE_DIR=. -P cmake/CheckIncludeLayers.cmake
# Includes are resolved as the build resolves "name.h": the includer's folder first, then the
# one file of that name in the tree; names the tree has no file of (Qt's, generated) are skipped.

# The layers, lowest first. A file includes files of its own folder and of the layers before
# its own. Folders joined by "|" share a layer and include nothing of each other.
set(ZETL_LAYERS
  core/base
  core/calculation
  core/readout
  core/calibration
  core/search
  module
  rig
  settings
  serial
  controller
  cli
  "app|sim")
# Outside the layers: they may include anything, and nothing in the layers includes them.
set(ZETL_OUTSIDE_LAYERS tests bench fuzz testkit)

cmake_minimum_required(VERSION 3.25)

if(NOT ZETL_SOURCE_DIR)
  message(FATAL_ERROR "Give the tree: cmake -D ZETL_SOURCE_DIR=<path> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(root "${ZETL_SOURCE_DIR}" ABSOLUTE)

# Every layer folder's rank; the longest folder that holds a file is its folder.
set(folders "")
set(rank 0)
foreach(layer IN LISTS ZETL_LAYERS)
  string(REPLACE "|" ";" peers "${layer}")
  foreach(folder IN LISTS peers)
    list(APPEND folders ${folder})
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()
foreach(folder IN LISTS ZETL_OUTSIDE_LAYERS)
  list(APPEND folders ${folder})
  set(rank_${folder} outside)
endforeach()

function(folder_of path out)
  set(best "")
  string(LENGTH "${best}" bestLength)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER bestLength)
      set(best ${folder})
      set(bestLength ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
list(FILTER files EXCLUDE REGEX "^(build|\\.git)/")
list(SORT files)

set(failures "")
set(nodes "")
foreach(file IN LISTS files)
  folder_of("${file}" folder)
  if(folder STREQUAL "")
    list(APPEND failures "${file} lies outside every layer (cmake/CheckIncludeLayers.cmake)")
    continue()
  endif()
  set(folder_${file} ${folder})
  get_filename_component(name "${file}" NAME)
  list(APPEND named_${name} "${file}")
  string(REGEX REPLACE "\\.(h|cpp)$" "" node "${file}")
  list(APPEND nodes ${node})
  set(node_folder_${node} ${folder})
endforeach()
list(REMOVE_DUPLICATES nodes)

# The arrows between nodes (a header with its source), each "from>to".
set(arrows "")
foreach(file IN LISTS files)
  if(NOT DEFINED folder_${file})
    continue()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  string(REGEX REPLACE "\\.(h|cpp)$" "" from "${file}")
  file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    set(target "")
    if(dir STREQUAL "")
      set(beside "${included}")
    else()
      set(beside "${dir}/${included}")
    endif()
    if(DEFINED folder_${beside})
      set(target "${beside}")
    else()
      get_filename_component(name "${included}" NAME)
      list(LENGTH named_${name} count)
      if(count EQUAL 1)
        set(target "${named_${name}}")
      elseif(count GREATER 1)
        list(APPEND failures "${file}: \"${included}\" could be any of ${named_${name}}")
      endif()
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "\\.(h|cpp)$" "" to "${target}")
    if(NOT to STREQUAL from)
      list(APPEND arrows "${from}>${to}")
      list(APPEND out_${from} ${to})
      list(APPEND in_${to} ${from})
      set(line_${from}>${to} "${file} includes ${target}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES arrows)

# Up a layer, or across to a peer.
foreach(arrow IN LISTS arrows)
  string(REPLACE ">" ";" ends "${arrow}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  set(fromFolder ${node_folder_${from}})
  set(toFolder ${node_folder_${to}})
  set(fromRank ${rank_${fromFolder}})
  set(toRank ${rank_${toFolder}})
  if(fromRank STREQUAL "outside" OR fromFolder STREQUAL toFolder)
    continue()
  endif()
  if(toRank STREQUAL "outside")
    list(APPEND failures "${line_${arrow}}: the program includes ${toFolder}/")
  elseif(toRank GREATER fromRank)
    list(APPEND failures "${line_${arrow}}: ${fromFolder}/ includes ${toFolder}/, a layer above it")
  elseif(toRank EQUAL fromRank)
    list(APPEND failures "${line_${arrow}}: ${fromFolder}/ and ${toFolder}/ are peers")
  endif()
endforeach()

# Pairs that include each other.
foreach(arrow IN LISTS arrows)
  string(REPLACE ">" ";" ends "${arrow}")
  list(GET ends 0 from)
  list(GET ends 1 to)
  set(backArrow "${to}>${from}")
  list(FIND arrows "${backArrow}" back)
  if(back GREATER -1 AND from STRLESS to)
    list(APPEND failures "${line_${arrow}} and ${line_${backArrow}}: they include each other")
  endif()
endforeach()

# Longer rings: peel off every node that includes nothing left, or that nothing left includes;
# whatever remains lies on a ring.
set(left ${nodes})
set(peeled TRUE)
while(peeled)
  set(peeled FALSE)
  set(kept "")
  foreach(node IN LISTS left)
    set(hasOut FALSE)
    foreach(to IN LISTS out_${node})
      if(NOT DEFINED gone_${to})
        set(hasOut TRUE)
        break()
      endif()
    endforeach()
    set(hasIn FALSE)
    foreach(from IN LISTS in_${node})
      if(NOT DEFINED gone_${from})
        set(hasIn TRUE)
        break()
      endif()
    endforeach()
    if(hasOut AND hasIn)
      list(APPEND kept ${node})
    else()
      set(gone_${node} TRUE)
      set(peeled TRUE)
    endif()
  endforeach()
  set(left ${kept})
endwhile()
if(left)
  string(REPLACE ";" ", " ring "${left}")
  list(APPEND failures "these files include one another in a ring: ${ring}")
endif()

list(LENGTH files fileCount)
list(LENGTH arrows arrowCount)
if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "The include graph breaks the layers:\n  ${text}")
endif()
message(STATUS "${fileCount} files, ${arrowCount} arrows: every one runs down a layer, no ring")
