// A symphony orchestra posed on a concert stage for its photograph: the
// musicians on their chairs in half circles round the conductor, who sits in
// front in the middle; strings in front, woodwinds in the middle, brass behind
// them, kettledrums at the back, the harp on the left, the double basses
// standing at the right. Everyone faces the camera.
//
// Render with render.sh; see README.md.

#version 3.7;

#include "hall.inc"
#include "players.inc"

// The picture is shown 513 x 369 pixels on its screen although it holds
// 700 x 361: the screen squeezes it sideways. The camera takes in the view at
// the shown proportions, so the orchestra looks right on the screen (and a
// little broad in the file itself). Set Shown_Aspect to 700 / 361 for an
// undistorted file instead.
#declare Shown_Aspect = 513 / 369;

#ifndef (Quality_Radiosity) #declare Quality_Radiosity = 1; #end

global_settings {
  assumed_gamma 1.0
  max_trace_level 6
  #if (Quality_Radiosity)
    radiosity {
      pretrace_start 0.08
      pretrace_end 0.01
      count 120
      nearest_count 8
      error_bound 0.6
      recursion_limit 1
      low_error_factor 0.6
      gray_threshold 0.0
      minimum_reuse 0.015
      brightness 1.0
      adc_bailout 0.01 / 2
      normal on
    }
  #end
}

// The middle of the half circles: the conductor's place.
#declare Stage_Centre = < 0, 0, -1.0 >;

// ---- Camera: from the middle of the hall, a little above a seated
// listener's eyes, looking down onto the stage. ------------------------------
#declare Camera_At = < 0.4, 2.7, -7.5 >;
#ifdef (Close_X)
  // For looking at the figures from nearby while working on them
  // (Declare=Close_X=.. Declare=Close_Y=.. Declare=Close_Z=..).
  #declare Close_Up = < Close_X, Close_Y, Close_Z >;
  #ifndef (Close_D) #declare Close_D = 3.5; #end
  camera { location Close_Up + < 0, 0.4, -1 > * Close_D right x * Shown_Aspect angle 30 look_at Close_Up }
#else
camera {
  perspective
  location Camera_At
  right x * Shown_Aspect
  up y
  angle 67
  look_at < 0.4, 1.55, 2.0 >
}
#end

// ---- Light: warm stage lamps above the front of the stage and above the
// orchestra, aimed at the players so that the hall round them falls darker;
// soft, as from many lamps. ----------------------------------------------------
#declare Warm = < 1.0, 0.83, 0.62 >;
#ifndef (Lamps) #declare Lamps = 1; #end
#ifndef (Washers) #declare Washers = 1; #end
#macro Stage_Lamp(P, Target, Power)
  light_source {
    P, Warm * Power * Lamps
    spotlight point_at Target radius 26 falloff 48 tightness 1
    area_light < 2.5, 0, 0 >, < 0, 0, 2.5 >, 3, 3
    adaptive 1
    circular orient
    fade_distance 10 fade_power 2
  }
#end
Stage_Lamp(< -6, 10, -6 >, < -0.5, 0.8, 2.0 >, 1.25)
Stage_Lamp(< 6, 10, -6 >, < 0.5, 0.8, 2.0 >, 1.25)
Stage_Lamp(< 0, 11, 2.5 >, < 0, 0, 2.5 >, 0.7)
// A soft fill from the hall, as a photographer's lamp gives: it lights the
// faces and the fronts of the instruments. It stands low and to the side of
// the camera, so that the flat fingerboards facing the camera do not mirror it.
light_source { Camera_At + < -3.5, -1.2, 0.5 >, < 1.0, 0.95, 0.88 > * 0.22 * Lamps shadowless fade_distance 8 fade_power 1 }
// Wall washers: pools of warm light on the back wall.
#declare Back_Z = 6.9;
#local I = -3;
#while (I <= 3)
  #local Dir = < sin(radians(I * 24)), 0, cos(radians(I * 24)) >;
  light_source {
    Stage_Centre + 7.5 * y + Dir * 7.35, < 1.0, 0.70, 0.42 > * 4.0 * Washers
    // (shadowless must come before spotlight: after it, POV-Ray 3.7 lights
    // the whole scene as from a point.)
    shadowless
    spotlight point_at Stage_Centre + 2.6 * y + Dir * 7.9 radius 8 falloff 24 tightness 5
    fade_distance 5 fade_power 2
  }
  #local I = I + 1;
#end

// ---- The hall. ---------------------------------------------------------------
#declare Front_Z = -1.9;
// Risers under rows 3, 4, 5 and 6: inner radius and height.
#declare Rises = array[4][2] {
  { 3.35, 0.30 },
  { 4.30, 0.60 },
  { 5.20, 0.90 },
  { 6.10, 1.20 }
}
Stage(Stage_Centre, Front_Z, Back_Z, Rises)
Walls(Stage_Centre, Back_Z - Stage_Centre.z, 1.2 + 1.4)

// ---- The orchestra. ----------------------------------------------------------
#declare R_Seat = seed(2024);

// Put a player at angle Angle (degrees from straight back, negative to the
// audience's left) on the circle of radius Radius, standing on floor height
// Floor, turned to face the camera.
#macro Seat(Player, Radius, Angle, Floor)
  #local P = Stage_Centre + < sin(radians(Angle)), 0, cos(radians(Angle)) > * Radius
             + < rand(R_Seat) - 0.5, 0, rand(R_Seat) - 0.5 > * 0.08;
  #local To = Camera_At - P;
  #local Yaw = degrees(atan2(-To.x, -To.z)) + (rand(R_Seat) - 0.5) * 10;
  object { Player scale P_Size rotate Yaw * y translate P + Floor * y }
#end

// Kinds of player.
#declare Vn = 1; #declare Va = 2; #declare Vc = 3; #declare Cb = 4;
#declare Fl = 5; #declare Ob = 6; #declare Cl = 7; #declare Fg = 8;
#declare Hn = 9; #declare Tp = 10; #declare Tb = 11; #declare Tu = 12;
#declare Timp = 13; #declare Drum = 14; #declare Hp = 15;
#declare Sn = 16; #declare Cym = 17;

#macro Player_Of(Kind)
  #switch (Kind)
    #case (Vn) Violinist(1) #break
    #case (Va) Violinist(1.13) #break
    #case (Vc) Cellist() #break
    #case (Cb) Bassist() #break
    #case (Fl) Flautist() #break
    #case (Ob) Reed_Player(0) #break
    #case (Cl) Reed_Player(1) #break
    #case (Fg) Bassoonist() #break
    #case (Hn) Horn_Player() #break
    #case (Tp) Trumpeter() #break
    #case (Tb) Trombonist() #break
    #case (Tu) Tubist() #break
    #case (Timp) Timpanist() #break
    #case (Drum) Drummer() #break
    #case (Hp) Harpist() #break
    #case (Sn) Snare_Drummer() #break
    #case (Cym) Cymbal_Player() #break
  #end
#end

// Sections: kind, row radius, floor height, first and last angle, players.
#declare Sections = array[21][6] {
  // Row 1: first violins on the left, violas on the right.
  { Vn,   1.90, 0.00, -80, -14, 5 },
  { Va,   1.90, 0.00,  14,  80, 5 },
  // Row 2: second violins, cellos.
  { Vn,   2.85, 0.00, -82, -12, 6 },
  { Vc,   2.85, 0.00,  12,  82, 6 },
  // Row 3: the harp at the far left, more violins, flutes and oboes in the
  // middle, more violas.
  { Hp,   3.80, 0.30, -74, -74, 1 },
  { Vn,   3.80, 0.30, -58, -44, 2 },
  { Fl,   3.80, 0.30, -21,  -7, 2 },
  { Ob,   3.80, 0.30,   7,  21, 2 },
  { Va,   3.80, 0.30,  42,  56, 2 },
  { Vc,   3.80, 0.30,  66,  78, 2 },
  // Row 4: horns on the left, clarinets and bassoons in the middle, the
  // double basses standing at the right.
  { Hn,   4.75, 0.60, -54, -26, 4 },
  { Cl,   4.75, 0.60, -15,  -5, 2 },
  { Fg,   4.75, 0.60,   5,  15, 2 },
  { Cb,   4.75, 0.60,  56,  80, 4 },
  // Row 5: trumpets, trombones and the tuba.
  { Tp,   5.65, 0.90, -22,  -8, 3 },
  { Tb,   5.65, 0.90,   2,  16, 3 },
  { Tu,   5.65, 0.90,  25,  25, 1 },
  // Row 6: kettledrums in the middle, more percussion either side.
  { Timp, 6.50, 1.20, -10, -10, 1 },
  { Drum, 6.50, 1.20,  20,  20, 1 },
  { Sn,   6.50, 1.20, -36, -36, 1 },
  { Cym,  6.50, 1.20,  34,  34, 1 }
}

#local S = 0;
#while (S < dimension_size(Sections, 1))
  #local N = Sections[S][5];
  #local J = 0;
  #while (J < N)
    #local A = Sections[S][3];
    #if (N > 1)
      #local A = A + (Sections[S][4] - Sections[S][3]) * J / (N - 1);
    #end
    Seat(Player_Of(Sections[S][0]), Sections[S][1], A, Sections[S][2])
    #local J = J + 1;
  #end
  #local S = S + 1;
#end

// The conductor in front in the middle, seated on his chair on a low podium.
box { < -0.45, 0, -0.45 >, < 0.45, 0.16, 0.45 > translate Stage_Centre texture { T_Dark_Wood } }
#declare Conductor_Figure = Conductor()
object { Conductor_Figure scale 1.02 translate Stage_Centre + 0.16 * y }
